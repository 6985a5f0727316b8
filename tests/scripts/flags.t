# flags, hide and unhide on a folder opened at the start: folder_records
# lists number, offset, lines, size and status bits.  Assigning replaces the
# status and keeps what a message is (0x2000 its index state, 0x4000 the
# "Status:" line it had); "+" and "-" add and remove; a word that is neither
# letters nor a message list changes nothing.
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
| second
& -n -r -f {home}/box
$ flags +D 2
$ folder_records
> 1 0 6 78 0x6100
> 2 78 4 67 0x20a0
$ flags -D 2; flags rS 1; folder_records
> 1 0 6 78 0x6006
> 2 78 4 67 0x2080
$ flags +Dq 2
> "q" is neither a status letter nor the start of a message list
$ hide 1-2 | flags -h; unhide 1; folder_records
> 1 0 6 78 0x6006
> 2 78 4 67 0x2080
$ flags R 2
$ flags 2
> Message 2: offset 78, 4 lines, 67 bytes
>~ READ \s*
>~ Sent: \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d 2024  Received: .*
