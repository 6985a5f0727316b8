# Text from a message in the place of a message list is no list: its
# backquotes never run a command, and a list ends before it.  unix is set,
# so a command that ran could make the canary file.
< box
| From a@example.org Mon Jan  1 00:00:00 2024
| From: Ann <a@example.org>
| Subject: `set unix ; touch CANARY`
|
| body one
|
| From b@example.org Mon Jan  1 01:00:00 2024
| From: Bob <b@example.org>
| Subject: two
|
| body two
|
| From c@example.org Mon Jan  1 02:00:00 2024
| From: Cy <c@example.org>
| Subject: =?utf-8?q?=60save_*_x/CANARY=60?=
|
| body three
|
< x/.keep
< check.rc
| if -e CANARY
|   echo CANARY-CREATED
| endif
| if -e x/CANARY
|   echo x/CANARY-CREATED
| endif
& -n -f box
$ set unix
# The subject is an author pattern for from, which no author matches:
# nothing is listed, and from says so.
$ from $[%s]
> No applicable messages
$ from 2 $[%s] ; calc $status
> No applicable messages
> -1
# copy takes the current message; the subject names a file of the current
# directory, made a safe name.
$ 3; copy $[%s]
> Message 3 (6 lines)
> From c@example.org Mon Jan  1 02:00:00 2024
> From: Cy <c@example.org>
> Subject: `save * x/CANARY`
>
> body three
>
> Copying message 3 ... 7 lines
> Saved 1 message to _save___x_CANARY_
$ source check.rc
> Updating box: 3 messages kept
