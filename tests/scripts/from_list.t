# from prints the summaries of the listed messages; with "+" or "-" it also
# moves the current message; msg_list only hands the messages on.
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
$ from 1-2
>    1  N  ann@example.com        Jan  1  9:00am (7) one
>    2  N  bob@example.com        Jan  2  9:00am (7) two
$ from + 2-3
>    2  N  bob@example.com        Jan  2  9:00am (7) two
>    3  N  cat@example.com        Jan  3  9:00am (7) three
$ f
>    3  N  cat@example.com        Jan  3  9:00am (7) three
$ from - 4-5
>    4  N  dan@example.com        Jan  4  9:00am (7) four
>    5  N  eve@example.com        Jan  5  9:00am (6) five
$ from
>    4  N  dan@example.com        Jan  4  9:00am (7) four
# "-" alone steps back first.
$ from -
>    3  N  cat@example.com        Jan  3  9:00am (7) three
$ msg_list 2,4 | from
>    2  N  bob@example.com        Jan  2  9:00am (7) two
>    4  N  dan@example.com        Jan  4  9:00am (7) four
