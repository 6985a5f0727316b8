# -f opens a folder at the start; folder_records lists what the load made of
# it: number, offset, lines, size and status bits of each message.  In the
# second message's body separator text stands in the middle of a line, and a
# line begins "From " without a date: neither begins a message.
< box
| From ann@example.com Mon Jan  1 09:00:00 2024
| Subject: one
| Status: RO
|
| first
|
| From bob@example.com Tue Jan  2 09:00:00 2024
| Subject: two
|
| a line with From x Mon Jan  1 09:00:00 2024 inside
| From the desk of nobody
|
<+ box
| From carol@example.com Wed Jan  3 09:00:00 2024
| Subject: three
|
| last
< junk
| just text, no folder
& -n -r -f {home}/box -e 'folder_records; folder {home}/missing; folder {home}/junk'
> 1 0 6 78 0x6100
> 2 78 6 136 0x2080
> 3 214 4 69 0x2080
> cannot read {home}/missing: No such file or directory.
> {home}/junk is not a folder
? 1
