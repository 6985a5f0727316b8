# The folder command and its kin: folder opens in place of the current
# folder (a slot of its own while the system mailbox is current), open in
# new slots, close and update by name, "#" and "#n"; at most 9 folders are
# open at one time.  Each title line is the slot, "+" for the current
# folder, "-" for the one before, and its counts.
< a
| From x@example.com Mon Jan  1 09:00:00 2024
| Subject: a
|
| body a
< b
| From x@example.com Mon Jan  1 09:00:00 2024
| Subject: b
|
| body b
< c
| From x@example.com Mon Jan  1 09:00:00 2024
| Subject: c
|
| body c
< d
| From x@example.com Mon Jan  1 09:00:00 2024
| Subject: d
|
| body d
< e
| From x@example.com Mon Jan  1 09:00:00 2024
| Subject: e
|
| body e
< f
| From x@example.com Mon Jan  1 09:00:00 2024
| Subject: f
|
| body f
< g
| From x@example.com Mon Jan  1 09:00:00 2024
| Subject: g
|
| body g
< h
| From x@example.com Mon Jan  1 09:00:00 2024
| Subject: h
|
| body h
< i
| From x@example.com Mon Jan  1 09:00:00 2024
| Subject: i
|
| body i
< j
| From x@example.com Mon Jan  1 09:00:00 2024
| Subject: j
|
| body j
< junk
| just text
$ folder
> [0]+ "system mailbox": 1 message  1 new  1 unread  0 deleted
# Only the first name counts for folder; the system mailbox stays open.
$ folder a b
$ folder -l
> [0]- "system mailbox": 1 message  1 new  1 unread  0 deleted
> [1]+ "a": 1 message  1 new  1 unread  0 deleted
$ open c d
$ folder -l
> [0]  "system mailbox": 1 message  1 new  1 unread  0 deleted
> [1]  "a": 1 message  1 new  1 unread  0 deleted
> [2]- "c": 1 message  1 new  1 unread  0 deleted
> [3]+ "d": 1 message  1 new  1 unread  0 deleted
# -l with names lists those that are open.
$ folder -l c b
> [2]- "c": 1 message  1 new  1 unread  0 deleted
# A folder of its own (not the system mailbox) is replaced by folder.
$ folder b
$ folder -l
> [0]  "system mailbox": 1 message  1 new  1 unread  0 deleted
> [1]  "a": 1 message  1 new  1 unread  0 deleted
> [2]  "c": 1 message  1 new  1 unread  0 deleted
> [3]+ "b": 1 message  1 new  1 unread  0 deleted
# "#" is the folder that was current before: d, which b replaced.
$ folder #
$ folder
> [3]+ "d": 1 message  1 new  1 unread  0 deleted
$ folder #1
$ folder
> [1]+ "a": 1 message  1 new  1 unread  0 deleted
# Closing the current folder makes the one before it current.
$ close
$ folder -l
> [0]  "system mailbox": 1 message  1 new  1 unread  0 deleted
> [2]  "c": 1 message  1 new  1 unread  0 deleted
> [3]+ "d": 1 message  1 new  1 unread  0 deleted
# Slot 1 is taken again; the ninth folder is the last.
$ open e f g h i j
$ open b
> You can only have 9 folders open at one time.
$ open junk
> {home}/junk is not a folder
$ folder -l
> [0]  "system mailbox": 1 message  1 new  1 unread  0 deleted
> [1]  "e": 1 message  1 new  1 unread  0 deleted
> [2]  "c": 1 message  1 new  1 unread  0 deleted
> [3]  "d": 1 message  1 new  1 unread  0 deleted
> [4]  "f": 1 message  1 new  1 unread  0 deleted
> [5]  "g": 1 message  1 new  1 unread  0 deleted
> [6]  "h": 1 message  1 new  1 unread  0 deleted
> [7]- "i": 1 message  1 new  1 unread  0 deleted
> [8]+ "j": 1 message  1 new  1 unread  0 deleted
# Refusals: a slot with no folder, -a or -x without a name, a folder that
# is not open for update, an unknown letter (with the usage).
$ close #9
> no folder is open in slot 9
$ folder -a
> a folder name is needed
$ open -x
> a folder name is needed
$ update a
> {home}/a is not open
$ folder -Q b
> folder: unknown option -Q
> Usage: folder [-N] [-r] [-n | !] [-a | -T] [-f | -F] [-x | -X] [-w | -W] folder
>        folder [-l]
$ calc $status
> -1
# update makes the folder it writes current; close by names stops at the
# first that is not open; closing the current folder makes the one before it
# current, or else the folder of the lowest slot.
$ update e
$ folder
> [1]+ "e": 1 message  1 new  1 unread  0 deleted
$ close e f g c
$ folder -l
> [0]  "system mailbox": 1 message  1 new  1 unread  0 deleted
> [3]  "d": 1 message  1 new  1 unread  0 deleted
> [6]  "h": 1 message  1 new  1 unread  0 deleted
> [7]+ "i": 1 message  1 new  1 unread  0 deleted
> [8]  "j": 1 message  1 new  1 unread  0 deleted
$ folder ! %
$ close #7 #8
$ folder
> [0]+ "system mailbox": 1 message  1 new  1 unread  0 deleted
$ close
$ folder
> [3]+ "d": 1 message  1 new  1 unread  0 deleted
$ close b d
$ calc $status
> -1
$ close d #6
$ folder -l
$ calc $status
> 0
$ close
$ calc $status
> -1
# -f runs the filters over the folder it opens; -F does not.  The end of
# the input writes back what they changed.
$ filter del "flags +D"
$ folder -F b
$ folder_records
> 1 0 4 63 0x2080
$ folder -f a
$ folder_records
> 1 0 4 63 0x24a0
> Updating a: the folder is empty and was removed
