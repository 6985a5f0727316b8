# Summary columns are padded and cut by the columns the screen gives each
# character: a name in CJK or with an emoji takes its own width, so the
# date column stands where it does for a plain name, and a subject is cut
# at 23 columns, never inside a character.  A tab in a subject shows as a
# blank.
= LANG=C.UTF-8
= TZ=UTC
< box
| From a@example.jp Mon Jan  1 09:00:00 2024
| From: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <yamada@example.jp>
| Subject: =?UTF-8?B?5Lya6K2w44Gu5pel56iL44Gr44Gk44GE44Gm44Gu44GK55+l44KJ44Gb44Gn44GZ44CC?=
| Date: Mon, 01 Jan 2024 09:00:00 +0000
|
| x
|
| From z@example.com Mon Jan  1 09:00:00 2024
| From: =?UTF-8?Q?Zoe_=F0=9F=98=80_Smile?= <zoe@example.com>
| Subject: =?UTF-8?Q?tab=09here_and_emoji_=F0=9F=98=80=F0=9F=98=80_in_a_long_line?=
| Date: Mon, 01 Jan 2024 09:00:00 +0000
|
| y
|
| From p@example.com Mon Jan  1 09:00:00 2024
| From: Plain Name <p@example.com>
| Subject: plain subject that is rather long indeed
| Date: Mon, 01 Jan 2024 09:00:00 +0000
|
| z
& -n -r -f box
$ headers
>    1  N  山田太郎               Jan  1  9:00am (7) 会議の日程についてのお
>    2  N  Zoe 😀 Smile           Jan  1  9:00am (7) tab here and emoji 😀😀
>    3  N  Plain Name             Jan  1  9:00am (6) plain subject that is r
