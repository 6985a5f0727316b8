# rename gives a folder file a new name; the open folder follows it and is
# written back there.  A file of the new name is never replaced.
= folder={home}/Mail
< Mail/taken
| keep me
< box
| From ann@example.com Mon Jan  1 09:00:00 2024
| From: ann@example.com
| Subject: own
|
| text
|
& -n -f {home}/box
$ rename +taken
> {home}/Mail/taken exists: a folder is never renamed over a file
$ set unix
$ env cat Mail/taken
> keep me
$ rename +moved
$ env ls Mail
> moved
> taken
$ env sh -c "test -e box || echo gone"
> gone
$ from *
>~ .* 1 .*ann@example.com .* own
$ rename +taken +moved
>~ .*the folder \+moved is open: close it first
$ rename a b c
> rename: too many names (old and new at most)
$ env grep -c '^Subject: own' Mail/moved
> 1
