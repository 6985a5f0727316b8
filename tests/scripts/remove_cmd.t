# remove and rmfolder: rmfolder keeps what is no folder, remove -f neither
# asks nor checks, an unknown option removes nothing.
& -n! -S
< notes.txt
| plain text
< box2
| From alice@example.org Mon Jan  1 09:00:00 2024
| Subject: x
|
| body
$ remove -z notes.txt
> remove: unknown option
$ calc $status
> -1
$ rmfolder notes.txt
> notes.txt is not a folder; it is kept
$ rmfolder box2
$ ls
> inbox     notes.txt
$ set verify=remove
$ remove -f notes.txt
$ ls
> inbox
