# The last screenful ("headers $"), a screen of 5, and the next and previous
# screenfuls with z and z-; a summary format of one's own.
= LANG=C.UTF-8
& -n -r -f {home}/f.mbox -e "headers $; set screen=5; headers 3; z; z-; set summary_fmt='%-3l|%a|%?status?|%.10S'; headers 1"
< f.mbox
| From ann@example.org Mon Jan  1 09:00:00 2024
| From: Ann Example <ann@example.org>
| To: tester@localhost
| Subject: Welcome to the list
| Date: Mon, 1 Jan 2024 09:00:00 +0000
|
| body line 1
| From bob@example.org Tue Jan  2 14:05:00 2024
| From: "Bob, B." <bob@example.org>
| To: tester@localhost
| Subject: Re: Welcome to the list
| Date: Tue, 2 Jan 2024 14:05:09 +0100
| Status: RO
|
| body line 1
| body line 2
| From carol@example.net Wed Jan  3 00:30:00 2024
| From: carol@example.net
| Subject: no name, only an address
| Date: Wed, 03 Jan 2024 00:30:00 -0500
| Status: O
|
| body line 1
| body line 2
| body line 3
| From dave@example.com Thu Jan  4 12:00:00 2024
| From: =?iso-8859-1?q?Dav=E9_Hern=E1ndez?= <dave@example.com>
| Subject: =?utf-8?q?Caf=C3=A9_au_lait?=
| Date: Thu, 4 Jan 2024 12:00:00 +0000
|
| body line 1
| From erin@example.org Fri Jan  5 23:59:00 2024
| From: erin@example.org (Erin Commentary)
| Subject: A subject that is far longer than twenty-three characters
| Date: Fri, 5 Jan 2024 23:59:59 +0000
| Status: ORr
|
| body line 1
| body line 2
| body line 3
| body line 4
| From frank@example.org Sat Jan  6 08:15:00 2024
| From: Frank
| 	<frank@example.org>
| Subject: folded
|   subject line
| Date: Sat, 6 Jan 2024 08:15:00 +0000
|
| body line 1
| body line 2
| From gina@example.org Sun Jan  7 10:00:00 2024
| Subject: no From header at all
| Date: Sun, 7 Jan 2024 10:00:00 +0000
|
| body line 1
| From hank@example.org Mon Jan  8 13:00:00 2024
| From: Hank <hank@example.org>
| Reply-To: list@example.org
| Subject: replies go to the list
| Date: Mon, 8 Jan 2024 13:00:00 +0200
|
| body line 1
| body line 2
| body line 3
| From ivy@example.org Tue Jan  9 11:11:00 2024
| From: 'Ivy Single' <ivy@example.org>
| Subject: (Fwd) forwarded
| Date: Tue, 9 Jan 2024 11:11:00 +0000
| Status: R
|
| body line 1
| From jack@example.org Wed Jan 10 16:20:00 2024
| From: A Name That Is Much Longer Than Twenty-Two <jack@example.org>
| Subject: long name
| Date: Wed, 10 Jan 2024 16:20:00 +0000
|
| body line 1
| body line 2
| body line 3
| body line 4
| body line 5
| From kim@example.org Thu Jan 11 07:07:00 2024
| From: Kim <kim@example.org>
| Date: Thu, 11 Jan 2024 07:07:00 +0000
|
| body line 1
| From lee@example.org Fri Jan 12 12:30:00 2024
| From: Lee <lee@example.org>
| Subject: noon
| Date: Fri, 12 Jan 2024 12:30:00 +0000
|
| body line 1
| body line 2
| From mo@example.org Sat Jan 13 00:00:00 2024
| from: Mo Lower <mo@example.org>
| SUBJECT: header names in another case
| DATE: Sat, 13 Jan 2024 00:00:00 +0000
|
| body line 1
| From nell@example.org Sun Jan 14 18:45:00 2024
| From: Nell <nell@example.org>
| Subject: first subject
| Subject: second subject
| Date: Sun, 14 Jan 2024 18:45:00 +0000
|
| body line 1
| body line 2
| From otto@example.org Mon Jan 15 09:30:00 2024
| From: "Otto \"Quote\" Mann" <otto@example.org>
| Subject: quoted pair in the name
| Date: Mon, 15 Jan 2024 09:30:00 -0800
|
| body line 1
| From pia@example.org Tue Jan 16 21:00:00 2024
| From: Pia <pia@example.org>
| Subject: =?utf-8?b?w5xiZXIgZGVuIFdvbGtlbg==?=
| Date: Tue, 16 Jan 2024 21:00:00 +0530
|
| body line 1
| body line 2
| body line 3
| From quinn@example.org Wed Jan 17 06:00:00 2024
| From: Quinn <quinn@example.org>
| Subject: no date header
|
| body line 1
| From rae@example.org Thu Jan 18 15:15:00 2024
| From: Rae <rae@example.org>
| Subject: two-digit year
| Date: 18 Jan 24 15:15:00 GMT
|
| body line 1
| body line 2
| From sam@example.org Fri Jan 19 10:10:00 2024
| From: Sam <sam@example.org>
| Subject: European zone
| Date: Fri, 19 Jan 2024 10:10:00 CET
| Status: OR
|
| body line 1
| From tess@example.org Sat Jan 20 19:40:00 2024
| From: Tess <tess@example.org>
| Cc: tester@localhost
| Subject: the last message
| Date: Sat, 20 Jan 2024 19:40:00 +0000
|
| body line 1
| body line 2
| body line 3
| body line 4
>    3  U  carol@example.net      Jan  3 12:30am (9) no name, only an addres
>    4  N  Davé Hernández         Jan  4 12:00pm (6) Café au lait
>    5   r Erin Commentary        Jan  5 11:59pm (10) A subject that is far l
>    6  N  Frank                  Jan  6  8:15am (9) folded subject line
>    7  N  gina@example.org       Jan  7 10:00am (5) no From header at all
>    8  N  Hank                   Jan  8  1:00pm (9) replies go to the list
>    9     Ivy Single             Jan  9 11:11am (7) (Fwd) forwarded
>   10  N  A Name That Is Much Lo Jan 10  4:20pm (10) long name
>   11  N  Kim                    Jan 11  7:07am (5)
>   12  N  Lee                    Jan 12 12:30pm (7) noon
>   13  N  Mo Lower               Jan 13 12:00am (6) header names in another
>   14  N  Nell                   Jan 14  6:45pm (8) first subject second su
>   15  N  Otto "Quote" Mann      Jan 15  9:30am (6) quoted pair in the name
>   16  N  Pia                    Jan 16  9:00pm (8) Über den Wolken
>   17  N  Quinn                  Jan 17  6:00am (5) no date header
>   18  N  Rae                    Jan 18  3:15pm (7) two-digit year
>   19     Sam                    Jan 19 10:10am (7) European zone
>   20  N  Tess                   Jan 20  7:40pm (10) the last message
>    3  U  carol@example.net      Jan  3 12:30am (9) no name, only an addres
>    4  N  Davé Hernández         Jan  4 12:00pm (6) Café au lait
>    5   r Erin Commentary        Jan  5 11:59pm (10) A subject that is far l
>    6  N  Frank                  Jan  6  8:15am (9) folded subject line
>    7  N  gina@example.org       Jan  7 10:00am (5) no From header at all
>    8  N  Hank                   Jan  8  1:00pm (9) replies go to the list
>    9     Ivy Single             Jan  9 11:11am (7) (Fwd) forwarded
>   10  N  A Name That Is Much Lo Jan 10  4:20pm (10) long name
>   11  N  Kim                    Jan 11  7:07am (5)
>   12  N  Lee                    Jan 12 12:30pm (7) noon
>    3  U  carol@example.net      Jan  3 12:30am (9) no name, only an addres
>    4  N  Davé Hernández         Jan  4 12:00pm (6) Café au lait
>    5   r Erin Commentary        Jan  5 11:59pm (10) A subject that is far l
>    6  N  Frank                  Jan  6  8:15am (9) folded subject line
>    7  N  gina@example.org       Jan  7 10:00am (5) no From header at all
>    1  N    7|ann@example.org|N|Welcome to
>    2       9|bob@example.org|R|Welcome to
>    3  U    9|carol@example.net|UO|no name, o
>    4  N    6|dave@example.com|N|Café au la
>    5   r  10|erin@example.org|rR|A subject
