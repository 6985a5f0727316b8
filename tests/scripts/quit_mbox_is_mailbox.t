# With the system mailbox the mbox file itself (MAIL=~/mbox, as make run
# sets it), quit writes the mailbox back and moves nothing: the mail read
# stays where it is, and no lock of our own is waited for.
= MAIL={home}/mbox
< mbox
| From a@example.com Mon Jan  1 09:00:00 2024
| From: a@example.com
| Subject: first
|
| one
|
| From b@example.com Mon Jan  1 09:00:00 2024
| From: b@example.com
| Subject: second
|
| two
& -n
$ flags +R 1
$ quit
> Updating mbox: 2 messages kept
