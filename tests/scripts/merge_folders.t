# merge adds another folder's messages to the current one; its file stays
# as it is until the folder is written back.  folders lists the folder
# directory, then each subdirectory.
= folder={home}/Mail
< Mail/other
| From bob@example.com Tue Jan  2 09:00:00 2024
| From: bob@example.com
| Subject: merged
|
| text
|
< Mail/lists/a
< Mail/lists/b
< box
| From ann@example.com Mon Jan  1 09:00:00 2024
| From: ann@example.com
| Subject: own
|
| text
|
& -n -f {home}/box
$ merge -N +other
$ from *
>~ .* 1 .*ann@example.com .* own
>~ .* 2 .*bob@example.com .* merged
$ set unix
$ env grep -c '^From ' box
> 1
$ merge +lists
>~ .*lists is a directory
$ folders
> {home}/Mail:
> other
>
> {home}/Mail/lists:
> a  b
>
> Updating box: 2 messages kept
