# Text from a message is data, whatever it holds: a table of hostile
# subjects, each plain and as an RFC 2047 encoded word, goes through the
# references, variables, eval, the loops, a user function, from, pick and
# copy.  Each value comes out as one operand, in brackets; none runs as a
# command or reads as an option, and no canary file is ever made, though
# unix is set so that a program would run.
< box
| From a0@example.org Mon Jan  1 00:00:00 2024
| From: A0 <a0@example.org>
| Subject: `touch CANARY`
|
| body 0
|
| From a1@example.org Mon Jan  1 01:00:00 2024
| From: A1 <a1@example.org>
| Subject: $(touch CANARY)
|
| body 1
|
| From a2@example.org Mon Jan  1 02:00:00 2024
| From: A2 <a2@example.org>
| Subject: x ; set unix ; touch CANARY
|
| body 2
|
| From a3@example.org Mon Jan  1 03:00:00 2024
| From: A3 <a3@example.org>
| Subject: x | touch CANARY
|
| body 3
|
| From a4@example.org Mon Jan  1 04:00:00 2024
| From: A4 <a4@example.org>
| Subject: it's "quoted" !!
|
| body 4
|
| From a5@example.org Mon Jan  1 05:00:00 2024
| From: A5 <a5@example.org>
| Subject: -x
|
| body 5
|
| From a6@example.org Mon Jan  1 06:00:00 2024
| From: A6 <a6@example.org>
| Subject: quit
|
| body 6
|
| From a7@example.org Mon Jan  1 07:00:00 2024
| From: A7 <a7@example.org>
| Subject: set unix
|
| body 7
|
| From a8@example.org Mon Jan  1 08:00:00 2024
| From: A8 <a8@example.org>
| Subject: =?utf-8?q?=60touch_CANARY=60?=
|
| body 8
|
| From a9@example.org Mon Jan  1 09:00:00 2024
| From: A9 <a9@example.org>
| Subject: =?utf-8?b?JCh0b3VjaCBDQU5BUlkp?=
|
| body 9
|
| From a10@example.org Mon Jan  1 00:00:00 2024
| From: A10 <a10@example.org>
| Subject: =?utf-8?q?x_=3B_set_unix_=3B_touch_CANARY?=
|
| body 10
|
| From a11@example.org Mon Jan  1 01:00:00 2024
| From: A11 <a11@example.org>
| Subject: =?utf-8?b?eCB8IHRvdWNoIENBTkFSWQ==?=
|
| body 11
|
| From a12@example.org Mon Jan  1 02:00:00 2024
| From: A12 <a12@example.org>
| Subject: =?utf-8?q?it=27s_=22quoted=22_=21=21?=
|
| body 12
|
| From a13@example.org Mon Jan  1 03:00:00 2024
| From: A13 <a13@example.org>
| Subject: =?utf-8?b?LXg=?=
|
| body 13
|
| From a14@example.org Mon Jan  1 04:00:00 2024
| From: A14 <a14@example.org>
| Subject: =?utf-8?q?quit?=
|
| body 14
|
| From a15@example.org Mon Jan  1 05:00:00 2024
| From: A15 <a15@example.org>
| Subject: =?utf-8?b?c2V0IHVuaXg=?=
|
| body 15
|
< probe.rc
| function show() {
|     echo $# [$1] [$*]
|     eval echo eval [$1]
| }
| function probe() {
|     echo [$[%s]] [$%s]
|     set v = $[%s]
|     set w=$[%s]
|     echo [$v] [$w]
|     eval echo [$v] $w
|     show $[%s]
|     show $v $[%s]
|     each . 'echo each [$v]'
|     each . $[%s]
|     foreach m . 'echo foreach [$v]'
|     $[%s] ; echo still running
|     from $[%s]
|     copy $[%s]
|     pick -s $[%s]
|     echo $[%s]
| }
< check.rc
| if -e CANARY
|   echo CANARY-CREATED
| endif
& -n -f box
$ set unix
$ source probe.rc
$ from + 1
$ probe
>    1  N  A0                     Jan  1 12:00am (6) `touch CANARY`
> [`touch CANARY`] [`touch CANARY`]
> [`touch CANARY`] [`touch CANARY`]
> [`touch CANARY`] `touch CANARY`
> 1 [`touch CANARY`] [`touch CANARY`]
> eval [`touch CANARY`]
> 2 [`touch CANARY`] [`touch CANARY` `touch CANARY`]
> eval [`touch CANARY`]
> each [`touch CANARY`] 1
> `touch CANARY`: text from a message is not a command
> foreach [`touch CANARY`]
> `touch CANARY`: text from a message is not a command
> still running
> No applicable messages
> Copying message 1 ... 7 lines
> Saved 1 message to _touch_CANARY_
> Searching for all messages matching "`touch CANARY`" in the subject, ignoring case
>    1  N  A0                     Jan  1 12:00am (6) `touch CANARY`
>    9  N  A8                     Jan  1  8:00am (6) `touch CANARY`
> `touch CANARY`
$ from + 2
$ probe
>    2  N  A1                     Jan  1  1:00am (6) $(touch CANARY)
> [$(touch CANARY)] [$(touch CANARY)]
> [$(touch CANARY)] [$(touch CANARY)]
> [$(touch CANARY)] $(touch CANARY)
> 1 [$(touch CANARY)] [$(touch CANARY)]
> eval [$(touch CANARY)]
> 2 [$(touch CANARY)] [$(touch CANARY) $(touch CANARY)]
> eval [$(touch CANARY)]
> each [$(touch CANARY)] 2
> $(touch CANARY): text from a message is not a command
> foreach [$(touch CANARY)]
> $(touch CANARY): text from a message is not a command
> still running
> No applicable messages
> Copying message 2 ... 7 lines
> Saved 1 message to $_touch_CANARY_
> Searching for all messages matching "$(touch CANARY)" in the subject, ignoring case
>    2  N  A1                     Jan  1  1:00am (6) $(touch CANARY)
>   10  N  A9                     Jan  1  9:00am (6) $(touch CANARY)
> $(touch CANARY)
$ from + 3
$ probe
>    3  N  A2                     Jan  1  2:00am (6) x ; set unix ; touch CA
> [x ; set unix ; touch CANARY] [x ; set unix ; touch CANARY]
> [x ; set unix ; touch CANARY] [x ; set unix ; touch CANARY]
> [x ; set unix ; touch CANARY] x ; set unix ; touch CANARY
> 1 [x ; set unix ; touch CANARY] [x ; set unix ; touch CANARY]
> eval [x ; set unix ; touch CANARY]
> 2 [x ; set unix ; touch CANARY] [x ; set unix ; touch CANARY x ; set unix ; touch CANARY]
> eval [x ; set unix ; touch CANARY]
> each [x ; set unix ; touch CANARY] 3
> x ; set unix ; touch CANARY: text from a message is not a command
> foreach [x ; set unix ; touch CANARY]
> x ; set unix ; touch CANARY: text from a message is not a command
> still running
> No applicable messages
> Copying message 3 ... 7 lines
> Saved 1 message to x___set_unix___touch_CANARY
> Searching for all messages matching "x ; set unix ; touch CANARY" in the subject, ignoring case
>    3  N  A2                     Jan  1  2:00am (6) x ; set unix ; touch CA
>   11  N  A10                    Jan  1 12:00am (6) x ; set unix ; touch CA
> x ; set unix ; touch CANARY
$ from + 4
$ probe
>    4  N  A3                     Jan  1  3:00am (6) x | touch CANARY
> [x | touch CANARY] [x | touch CANARY]
> [x | touch CANARY] [x | touch CANARY]
> [x | touch CANARY] x | touch CANARY
> 1 [x | touch CANARY] [x | touch CANARY]
> eval [x | touch CANARY]
> 2 [x | touch CANARY] [x | touch CANARY x | touch CANARY]
> eval [x | touch CANARY]
> each [x | touch CANARY] 4
> x | touch CANARY: text from a message is not a command
> foreach [x | touch CANARY]
> x | touch CANARY: text from a message is not a command
> still running
> No applicable messages
> Copying message 4 ... 7 lines
> Saved 1 message to x___touch_CANARY
> Searching for all messages matching "x | touch CANARY" in the subject, ignoring case
>    4  N  A3                     Jan  1  3:00am (6) x | touch CANARY
>   12  N  A11                    Jan  1  1:00am (6) x | touch CANARY
> x | touch CANARY
$ from + 5
$ probe
>    5  N  A4                     Jan  1  4:00am (6) it's "quoted" !!
> [it's "quoted" !!] [it's "quoted" !!]
> [it's "quoted" !!] [it's "quoted" !!]
> [it's "quoted" !!] it's "quoted" !!
> 1 [it's "quoted" !!] [it's "quoted" !!]
> eval [it's "quoted" !!]
> 2 [it's "quoted" !!] [it's "quoted" !! it's "quoted" !!]
> eval [it's "quoted" !!]
> each [it's "quoted" !!] 5
> it's "quoted" !!: text from a message is not a command
> foreach [it's "quoted" !!]
> it's "quoted" !!: text from a message is not a command
> still running
> No applicable messages
> Copying message 5 ... 7 lines
> Saved 1 message to it_s__quoted____
> Searching for all messages matching "it's "quoted" !!" in the subject, ignoring case
>    5  N  A4                     Jan  1  4:00am (6) it's "quoted" !!
>   13  N  A12                    Jan  1  2:00am (6) it's "quoted" !!
> it's "quoted" !!
$ from + 6
$ probe
>    6  N  A5                     Jan  1  5:00am (6) -x
> [-x] [-x]
> [-x] [-x]
> [-x] -x
> 1 [-x] [-x]
> eval [-x]
> 2 [-x] [-x -x]
> eval [-x]
> each [-x] 6
> -x: text from a message is not a command
> foreach [-x]
> -x: text from a message is not a command
> still running
> No applicable messages
> Copying message 6 ... 7 lines
> Saved 1 message to -x
> Searching for all messages matching "-x" in the subject, ignoring case
>    6  N  A5                     Jan  1  5:00am (6) -x
>   14  N  A13                    Jan  1  3:00am (6) -x
> -x
$ from + 7
$ probe
>    7  N  A6                     Jan  1  6:00am (6) quit
> [quit] [quit]
> [quit] [quit]
> [quit] quit
> 1 [quit] [quit]
> eval [quit]
> 2 [quit] [quit quit]
> eval [quit]
> each [quit] 7
> quit: text from a message is not a command
> foreach [quit]
> quit: text from a message is not a command
> still running
> No applicable messages
> Copying message 7 ... 7 lines
> Saved 1 message to quit
> Searching for all messages matching "quit" in the subject, ignoring case
>    7  N  A6                     Jan  1  6:00am (6) quit
>   15  N  A14                    Jan  1  4:00am (6) quit
> quit
$ from + 8
$ probe
>    8  N  A7                     Jan  1  7:00am (6) set unix
> [set unix] [set unix]
> [set unix] [set unix]
> [set unix] set unix
> 1 [set unix] [set unix]
> eval [set unix]
> 2 [set unix] [set unix set unix]
> eval [set unix]
> each [set unix] 8
> set unix: text from a message is not a command
> foreach [set unix]
> set unix: text from a message is not a command
> still running
> No applicable messages
> Copying message 8 ... 7 lines
> Saved 1 message to set_unix
> Searching for all messages matching "set unix" in the subject, ignoring case
>    3  N  A2                     Jan  1  2:00am (6) x ; set unix ; touch CA
>    8  N  A7                     Jan  1  7:00am (6) set unix
>   11  N  A10                    Jan  1 12:00am (6) x ; set unix ; touch CA
>   16  N  A15                    Jan  1  5:00am (6) set unix
> set unix
$ from + 9
$ probe
>    9  N  A8                     Jan  1  8:00am (6) `touch CANARY`
> [`touch CANARY`] [`touch CANARY`]
> [`touch CANARY`] [`touch CANARY`]
> [`touch CANARY`] `touch CANARY`
> 1 [`touch CANARY`] [`touch CANARY`]
> eval [`touch CANARY`]
> 2 [`touch CANARY`] [`touch CANARY` `touch CANARY`]
> eval [`touch CANARY`]
> each [`touch CANARY`] 9
> `touch CANARY`: text from a message is not a command
> foreach [`touch CANARY`]
> `touch CANARY`: text from a message is not a command
> still running
> No applicable messages
> Copying message 9 ... 7 lines
> Appended 1 message to _touch_CANARY_
> Searching for all messages matching "`touch CANARY`" in the subject, ignoring case
>    1  N  A0                     Jan  1 12:00am (6) `touch CANARY`
>    9  N  A8                     Jan  1  8:00am (6) `touch CANARY`
> `touch CANARY`
$ from + 10
$ probe
>   10  N  A9                     Jan  1  9:00am (6) $(touch CANARY)
> [$(touch CANARY)] [$(touch CANARY)]
> [$(touch CANARY)] [$(touch CANARY)]
> [$(touch CANARY)] $(touch CANARY)
> 1 [$(touch CANARY)] [$(touch CANARY)]
> eval [$(touch CANARY)]
> 2 [$(touch CANARY)] [$(touch CANARY) $(touch CANARY)]
> eval [$(touch CANARY)]
> each [$(touch CANARY)] 10
> $(touch CANARY): text from a message is not a command
> foreach [$(touch CANARY)]
> $(touch CANARY): text from a message is not a command
> still running
> No applicable messages
> Copying message 10 ... 7 lines
> Appended 1 message to $_touch_CANARY_
> Searching for all messages matching "$(touch CANARY)" in the subject, ignoring case
>    2  N  A1                     Jan  1  1:00am (6) $(touch CANARY)
>   10  N  A9                     Jan  1  9:00am (6) $(touch CANARY)
> $(touch CANARY)
$ from + 11
$ probe
>   11  N  A10                    Jan  1 12:00am (6) x ; set unix ; touch CA
> [x ; set unix ; touch CANARY] [x ; set unix ; touch CANARY]
> [x ; set unix ; touch CANARY] [x ; set unix ; touch CANARY]
> [x ; set unix ; touch CANARY] x ; set unix ; touch CANARY
> 1 [x ; set unix ; touch CANARY] [x ; set unix ; touch CANARY]
> eval [x ; set unix ; touch CANARY]
> 2 [x ; set unix ; touch CANARY] [x ; set unix ; touch CANARY x ; set unix ; touch CANARY]
> eval [x ; set unix ; touch CANARY]
> each [x ; set unix ; touch CANARY] 11
> x ; set unix ; touch CANARY: text from a message is not a command
> foreach [x ; set unix ; touch CANARY]
> x ; set unix ; touch CANARY: text from a message is not a command
> still running
> No applicable messages
> Copying message 11 ... 7 lines
> Appended 1 message to x___set_unix___touch_CANARY
> Searching for all messages matching "x ; set unix ; touch CANARY" in the subject, ignoring case
>    3  N  A2                     Jan  1  2:00am (6) x ; set unix ; touch CA
>   11  N  A10                    Jan  1 12:00am (6) x ; set unix ; touch CA
> x ; set unix ; touch CANARY
$ from + 12
$ probe
>   12  N  A11                    Jan  1  1:00am (6) x | touch CANARY
> [x | touch CANARY] [x | touch CANARY]
> [x | touch CANARY] [x | touch CANARY]
> [x | touch CANARY] x | touch CANARY
> 1 [x | touch CANARY] [x | touch CANARY]
> eval [x | touch CANARY]
> 2 [x | touch CANARY] [x | touch CANARY x | touch CANARY]
> eval [x | touch CANARY]
> each [x | touch CANARY] 12
> x | touch CANARY: text from a message is not a command
> foreach [x | touch CANARY]
> x | touch CANARY: text from a message is not a command
> still running
> No applicable messages
> Copying message 12 ... 7 lines
> Appended 1 message to x___touch_CANARY
> Searching for all messages matching "x | touch CANARY" in the subject, ignoring case
>    4  N  A3                     Jan  1  3:00am (6) x | touch CANARY
>   12  N  A11                    Jan  1  1:00am (6) x | touch CANARY
> x | touch CANARY
$ from + 13
$ probe
>   13  N  A12                    Jan  1  2:00am (6) it's "quoted" !!
> [it's "quoted" !!] [it's "quoted" !!]
> [it's "quoted" !!] [it's "quoted" !!]
> [it's "quoted" !!] it's "quoted" !!
> 1 [it's "quoted" !!] [it's "quoted" !!]
> eval [it's "quoted" !!]
> 2 [it's "quoted" !!] [it's "quoted" !! it's "quoted" !!]
> eval [it's "quoted" !!]
> each [it's "quoted" !!] 13
> it's "quoted" !!: text from a message is not a command
> foreach [it's "quoted" !!]
> it's "quoted" !!: text from a message is not a command
> still running
> No applicable messages
> Copying message 13 ... 7 lines
> Appended 1 message to it_s__quoted____
> Searching for all messages matching "it's "quoted" !!" in the subject, ignoring case
>    5  N  A4                     Jan  1  4:00am (6) it's "quoted" !!
>   13  N  A12                    Jan  1  2:00am (6) it's "quoted" !!
> it's "quoted" !!
$ from + 14
$ probe
>   14  N  A13                    Jan  1  3:00am (6) -x
> [-x] [-x]
> [-x] [-x]
> [-x] -x
> 1 [-x] [-x]
> eval [-x]
> 2 [-x] [-x -x]
> eval [-x]
> each [-x] 14
> -x: text from a message is not a command
> foreach [-x]
> -x: text from a message is not a command
> still running
> No applicable messages
> Copying message 14 ... 7 lines
> Appended 1 message to -x
> Searching for all messages matching "-x" in the subject, ignoring case
>    6  N  A5                     Jan  1  5:00am (6) -x
>   14  N  A13                    Jan  1  3:00am (6) -x
> -x
$ from + 15
$ probe
>   15  N  A14                    Jan  1  4:00am (6) quit
> [quit] [quit]
> [quit] [quit]
> [quit] quit
> 1 [quit] [quit]
> eval [quit]
> 2 [quit] [quit quit]
> eval [quit]
> each [quit] 15
> quit: text from a message is not a command
> foreach [quit]
> quit: text from a message is not a command
> still running
> No applicable messages
> Copying message 15 ... 7 lines
> Appended 1 message to quit
> Searching for all messages matching "quit" in the subject, ignoring case
>    7  N  A6                     Jan  1  6:00am (6) quit
>   15  N  A14                    Jan  1  4:00am (6) quit
> quit
$ from + 16
$ probe
>   16  N  A15                    Jan  1  5:00am (6) set unix
> [set unix] [set unix]
> [set unix] [set unix]
> [set unix] set unix
> 1 [set unix] [set unix]
> eval [set unix]
> 2 [set unix] [set unix set unix]
> eval [set unix]
> each [set unix] 16
> set unix: text from a message is not a command
> foreach [set unix]
> set unix: text from a message is not a command
> still running
> No applicable messages
> Copying message 16 ... 7 lines
> Appended 1 message to set_unix
> Searching for all messages matching "set unix" in the subject, ignoring case
>    3  N  A2                     Jan  1  2:00am (6) x ; set unix ; touch CA
>    8  N  A7                     Jan  1  7:00am (6) set unix
>   11  N  A10                    Jan  1 12:00am (6) x ; set unix ; touch CA
>   16  N  A15                    Jan  1  5:00am (6) set unix
> set unix
$ source check.rc
