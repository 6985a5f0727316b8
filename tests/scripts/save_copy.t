# save 1-3 +kept, then copy 4 +kept: Python's mailbox reads +kept as those
# four messages, byte for byte as they stand in the folder, separator
# lines included.  save marks the three saved, copy leaves the fourth.
= folder={home}/Mail
< Mail/.keep
< box
| From ann@example.com Mon Jan  1 09:00:00 2024
| From: ann@example.com
| Subject: one
| Status: O
|
| first
|
| From bob@example.com Tue Jan  2 09:00:00 2024
| From: bob@example.com
| Subject: Re: two
| Status: OR
|
| second
| >From the escaped line stays as it is
|
| From carol@example.com Wed Jan  3 09:00:00 2024
| From: carol@example.com
| Subject: three
| Status: O
|
| third
|
| From dan@example.com Thu Jan  4 09:00:00 2024
| From: dan@example.com
| Subject: four
| Status: O
|
| fourth
|
< same.py
| import mailbox
| a = mailbox.mbox("box")
| b = mailbox.mbox("Mail/kept")
| x = [(a.get_message(k).get_from(), a.get_bytes(k)) for k in a.keys()]
| y = [(b.get_message(k).get_from(), b.get_bytes(k)) for k in b.keys()]
| print(len(y), x == y)
< last.py
| import mailbox
| b = mailbox.mbox("Mail/kept")
| print(len(b), b.get_bytes(4).splitlines()[-1])
& -n -f {home}/box
$ save 1-3 +kept
> Saving message 1 ... 7 lines
> Saving message 2 ... 8 lines
> Saving message 3 ... 7 lines
> Saved 3 messages to +kept
$ copy 4 +kept
> Copying message 4 ... 7 lines
> Appended 1 message to +kept
$ flags 1-4
>~ Message 1: .*
> SAVED UNREAD OLD 
>~ Sent: .*
>~ Message 2: .*
> SAVED READ 
>~ Sent: .*
>~ Message 3: .*
> SAVED UNREAD OLD 
>~ Sent: .*
>~ Message 4: .*
> UNREAD OLD 
>~ Sent: .*
$ set unix
$ env python3 same.py
> 4 True
# A body line beginning "From " is escaped on the way into a mailbox, so
# the message stays one message.
< note
| From eve@example.com Fri Jan  5 09:00:00 2024
| Subject: five
| Status: O
|
| From here on, a line a mailbox reader would split at
|
$ folder note
$ copy 1 +kept
> Updating box: 4 messages kept
> Copying message 1 ... 6 lines
> Appended 1 message to +kept
$ env python3 last.py
> 5 b'>From here on, a line a mailbox reader would split at'
# A file that is no folder: save and copy refuse it (quietly with -q),
# write adds the body to it.  write needs a file; the mail queue takes no
# saved messages.
< notes
| just text
$ save -q 1 notes
$ echo $status
> -1
$ write -q 1 notes
$ env cat notes
> just text
> From here on, a line a mailbox reader would split at
$ write 1
> write: no file named
$ set mail_queue=Mail/kept
$ copy 1 Mail/kept
> Cannot save message(s) to mail queue. Use the send command to queue a message while disconnected.
? 1
