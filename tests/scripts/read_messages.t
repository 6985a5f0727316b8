# Reading messages one by one: a message list typed as a command, then
# next, next; the messages shown are read, the others stay unread.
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
$ 1
$ n
$ n
> Message 1 (7 lines)
> From ann@example.com Mon Jan  1 09:00:00 2024
> From: ann@example.com
> Subject: one
> Date: Mon, 01 Jan 2024 09:00:00 +0000
>
> First body.
>
> Message 2 (7 lines)
> From bob@example.com Tue Jan  2 09:00:00 2024
> From: bob@example.com
> Subject: two
> Date: Tue, 02 Jan 2024 09:00:00 +0000
>
> Second body.
>
> Message 3 (7 lines)
> From cat@example.com Wed Jan  3 09:00:00 2024
> From: cat@example.com
> Subject: three
> Date: Wed, 03 Jan 2024 09:00:00 +0000
>
> Third body.
>
$ folder_records
> 1 0 7 133 0x2500
> 2 133 7 134 0x2500
> 3 267 7 135 0x2500
> 4 402 7 135 0x2080
> 5 537 6 133 0x2080
# next walks on to the end, and there says so; the current message stays
# the last one.
$ next
$ n
$ n
> Message 4 (7 lines)
> From dan@example.com Thu Jan  4 09:00:00 2024
> From: dan@example.com
> Subject: four
> Date: Thu, 04 Jan 2024 09:00:00 +0000
>
> Fourth body.
>
> Message 5 (6 lines)
> From eve@example.com Fri Jan  5 09:00:00 2024
> From: eve@example.com
> Subject: five
> Date: Fri, 05 Jan 2024 09:00:00 +0000
>
> Fifth body.
> there is no next message
$ calc $status
> -1
# previous and "-" go back, "+" on.
$ previous
$ -
$ +
> Message 4 (7 lines)
> From dan@example.com Thu Jan  4 09:00:00 2024
> From: dan@example.com
> Subject: four
> Date: Thu, 04 Jan 2024 09:00:00 +0000
>
> Fourth body.
>
> Message 3 (7 lines)
> From cat@example.com Wed Jan  3 09:00:00 2024
> From: cat@example.com
> Subject: three
> Date: Wed, 03 Jan 2024 09:00:00 +0000
>
> Third body.
>
> Message 4 (7 lines)
> From dan@example.com Thu Jan  4 09:00:00 2024
> From: dan@example.com
> Subject: four
> Date: Thu, 04 Jan 2024 09:00:00 +0000
>
> Fourth body.
>
# top shows the first lines only; Display all headers, -N and
# display_headers=none none.
$ top 2
> Top of message 2 (7 lines)
> Second body.
$ set display_headers=none
$ print 3
> Message 3 (7 lines)
> Third body.
$ Type 3
> Message 3 (7 lines)
> From cat@example.com Wed Jan  3 09:00:00 2024
> From: cat@example.com
> Subject: three
> Date: Wed, 03 Jan 2024 09:00:00 +0000
>
> Third body.
>
$ unset display_headers
$ display -N 4
> Message 4 (7 lines)
> Fourth body.
# From a script or a pipe nobody answers a question between messages:
# every listed message is shown, and all of them are handed on.
$ display 2-4 | from
> Message 2 (7 lines)
> From bob@example.com Tue Jan  2 09:00:00 2024
> From: bob@example.com
> Subject: two
> Date: Tue, 02 Jan 2024 09:00:00 +0000
>
> Second body.
>
> Message 3 (7 lines)
> From cat@example.com Wed Jan  3 09:00:00 2024
> From: cat@example.com
> Subject: three
> Date: Wed, 03 Jan 2024 09:00:00 +0000
>
> Third body.
>
> Message 4 (7 lines)
> From dan@example.com Thu Jan  4 09:00:00 2024
> From: dan@example.com
> Subject: four
> Date: Thu, 04 Jan 2024 09:00:00 +0000
>
> Fourth body.
>
>    2     bob@example.com        Jan  2  9:00am (7) two
>    3     cat@example.com        Jan  3  9:00am (7) three
>    4     dan@example.com        Jan  4  9:00am (7) four
# The ignore and retain lists choose the headers, as display_headers says.
$ ignore Date
$ 1
> Message 1 (7 lines)
> From ann@example.com Mon Jan  1 09:00:00 2024
> From: ann@example.com
> Subject: one
>
> First body.
>
$ retain Subject
$ 1
> Message 1 (7 lines)
> Subject: one
>
> First body.
>
$ set display_headers=unignored
$ 1
> Message 1 (7 lines)
> From ann@example.com Mon Jan  1 09:00:00 2024
> From: ann@example.com
> Subject: one
>
> First body.
>
$ Display 1
> Message 1 (7 lines)
> From ann@example.com Mon Jan  1 09:00:00 2024
> From: ann@example.com
> Subject: one
> Date: Mon, 01 Jan 2024 09:00:00 +0000
>
> First body.
>
$ unset display_headers
$ unretain *
$ unignore *
# next shows the message after a read current message, and an unread
# current message itself.
$ flags N 2
$ next
> Message 2 (7 lines)
> From bob@example.com Tue Jan  2 09:00:00 2024
> From: bob@example.com
> Subject: two
> Date: Tue, 02 Jan 2024 09:00:00 +0000
>
> Second body.
>
$ flags N 2
$ next
> Message 2 (7 lines)
> From bob@example.com Tue Jan  2 09:00:00 2024
> From: bob@example.com
> Subject: two
> Date: Tue, 02 Jan 2024 09:00:00 +0000
>
> Second body.
>
# Messages piped into display are its list.
$ msg_list 2,4 | display
> Message 2 (7 lines)
> From bob@example.com Tue Jan  2 09:00:00 2024
> From: bob@example.com
> Subject: two
> Date: Tue, 02 Jan 2024 09:00:00 +0000
>
> Second body.
>
> Message 4 (7 lines)
> From dan@example.com Thu Jan  4 09:00:00 2024
> From: dan@example.com
> Subject: four
> Date: Thu, 04 Jan 2024 09:00:00 +0000
>
> Fourth body.
>
# "+" at the last message: there is none further.
$ 5
$ +
> Message 5 (6 lines)
> From eve@example.com Fri Jan  5 09:00:00 2024
> From: eve@example.com
> Subject: five
> Date: Fri, 05 Jan 2024 09:00:00 +0000
>
> Fifth body.
> there is no next message
# Before the first message there is none to go back to.
$ top 1
$ previous
> Top of message 1 (7 lines)
> First body.
> there is no previous message
$ -
> there is no previous message
$ calc $status
> -1
# The end of the input quits: the statuses are written back.
> Updating box.mbox: 5 messages kept
