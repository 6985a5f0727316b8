# A directory in maildir layout is not read: opening it says so in one
# error, and the folder that was open stays open.
< md/cur/.keep
< md/new/1700000000.1.host
| From: ann@example.com
| Subject: hello
|
| body
< md/tmp/.keep
& -n -e 'folder {home}/md; echo $status; folder'
> {home}/md is a maildir; that layout is not read
> -1
> [0]+ "system mailbox": 1 message  1 new  1 unread  0 deleted
