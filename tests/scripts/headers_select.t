# Selections of the headers command, a selection piped into headers, and
# the refusals of a message number that is none and of an unknown letter.
& -n -r -f {home}/f.mbox
< f.mbox
| From a@x Mon Jan  1 09:00:00 2024
| From: Ann <a@x>
| Subject: one
| Date: Mon, 1 Jan 2024 09:00:00 +0000
|
| 1
| From b@x Tue Jan  2 09:00:00 2024
| From: Bob <b@x>
| Subject: two
| Date: Tue, 2 Jan 2024 09:00:00 +0000
| Status: ORr
|
| 2
| From c@x Wed Jan  3 09:00:00 2024
| From: Cy <c@x>
| Subject: three
| Date: Wed, 3 Jan 2024 09:00:00 +0000
| Status: O
|
| 3
$ :r
$ :u
$ headers :ru
$ :r | headers
$ headers 0
$ headers 4
$ headers :x
$ calc $status
>    2   r Bob                    Jan  2  9:00am (7) two
>    1  N  Ann                    Jan  1  9:00am (6) one
>    3  U  Cy                     Jan  3  9:00am (7) three
>    1  N  Ann                    Jan  1  9:00am (6) one
>    2   r Bob                    Jan  2  9:00am (7) two
>    3  U  Cy                     Jan  3  9:00am (7) three
>    2   r Bob                    Jan  2  9:00am (7) two
> 0: no such message
> 4: no such message
> x is no headers selection (a d f h m n o p r s u v)
> -1
