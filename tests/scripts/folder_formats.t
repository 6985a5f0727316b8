# $(format) describes the current folder: the current message (the first
# new one after the folder is opened) and the counts of messages, unread,
# deleted and new ones.  Such text is never a command word: it is refused,
# and the refusal shows what %f makes of the folder's name.
< Mail/box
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
|
& -n -f {home}/Mail/box -e 'calc $(%m)*1000+$(%t)*100+$(%u)*10+$(%d); calc $(%n)+0; $(%f)'
> 2210
> 1
> box: text from a message is not a command
? 1
