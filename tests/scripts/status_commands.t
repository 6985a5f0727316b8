# The status commands over a folder: what they leave in the message
# records (number, offset, lines, bytes, status bits), and dt showing the
# next message.
< box.mbox
| From ann@example.com Mon Jan  1 09:00:00 2024
| From: ann@example.com
| Subject: one
| Date: Mon, 01 Jan 2024 09:00:00 +0000
|
| First body.
|
| From bob@example.com Tue Jan  2 09:00:00 2024
| From: bob@example.com
| Subject: two
| Date: Tue, 02 Jan 2024 09:00:00 +0000
|
| Second body.
|
| From cat@example.com Wed Jan  3 09:00:00 2024
| From: cat@example.com
| Subject: three
| Date: Wed, 03 Jan 2024 09:00:00 +0000
|
| Third body.
|
| From dan@example.com Thu Jan  4 09:00:00 2024
| From: dan@example.com
| Subject: four
| Date: Thu, 04 Jan 2024 09:00:00 +0000
|
| Fourth body.
|
| From eve@example.com Fri Jan  5 09:00:00 2024
| From: eve@example.com
| Subject: five
| Date: Fri, 05 Jan 2024 09:00:00 +0000
|
| Fifth body.
& -n -f box.mbox
# dt deletes the current message and shows the next one, which is then
# read.
$ dt
> Message 2 (7 lines)
> From bob@example.com Tue Jan  2 09:00:00 2024
> From: bob@example.com
> Subject: two
> Date: Tue, 02 Jan 2024 09:00:00 +0000
>
> Second body.
>
$ folder_records
> 1 0 7 133 0x24a0
> 2 133 7 134 0x2500
> 3 267 7 135 0x2080
> 4 402 7 135 0x2080
> 5 537 6 133 0x2080
# delete of a range that holds the current message moves it past the
# range, showing nothing; with autoprint set delete shows as dt does.
$ delete 2-3
$ set autoprint
$ delete 4
> Message 5 (6 lines)
> From eve@example.com Fri Jan  5 09:00:00 2024
> From: eve@example.com
> Subject: five
> Date: Fri, 05 Jan 2024 09:00:00 +0000
>
> Fifth body.
$ unset autoprint
# At the end of the folder dt deletes and says there is nothing more.
$ dt
> there is no next message
$ calc $status
> 0
$ folder_records
> 1 0 7 133 0x24a0
> 2 133 7 134 0x2520
> 3 267 7 135 0x24a0
> 4 402 7 135 0x24a0
> 5 537 6 133 0x2520
# A word after the list deletes nothing.
$ undelete 2-4 extra
> undelete: unrecognized argument: extra
$ delete 1 extra
> delete: unrecognized argument: extra
# undelete, preserve and unpreserve.
$ u 2-4
$ preserve 1 3
$ unpreserve 1
$ folder_records
> 1 0 7 133 0x24a0
> 2 133 7 134 0x2500
> 3 267 7 135 0x24c0
> 4 402 7 135 0x2480
> 5 537 6 133 0x2520
# A deleted message is shown only after a yes, and is then undeleted.
$ 5
$ no
$ 5
$ yes
> Message 5 (6 lines)
> From eve@example.com Fri Jan  5 09:00:00 2024
> From: eve@example.com
> Subject: five
> Date: Fri, 05 Jan 2024 09:00:00 +0000
>
> Fifth body.
$ folder_records
> 1 0 7 133 0x24a0
> 2 133 7 134 0x2500
> 3 267 7 135 0x24c0
> 4 402 7 135 0x2480
> 5 537 6 133 0x2500
# mark and priorities (the mark is no status bit: it changes only UPDATE).
$ priority
$ priority urgent=3
$ priority
> Urgent=3
$ priority x=31
> priority: a priority number is above 0 and below 31
$ mark -Urgent 4
$ mark -nosuch 4
> mark: nosuch names no priority
# An empty folder has nothing to show.
< empty.mbox
$ folder empty.mbox
> Updating box.mbox: 4 messages kept
$ display
> display: there are no messages
$ calc $status
> -1
