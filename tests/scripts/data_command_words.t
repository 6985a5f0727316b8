# Text from a message is never a command word and never an option: a
# subject "quit" is refused as a command and the session goes on, a subject
# "-?" is echo's text, not its help.
< box
| From a@example.org Mon Jan  1 00:00:00 2024
| From: Ann <a@example.org>
| Subject: quit
|
| body one
|
| From b@example.org Mon Jan  1 01:00:00 2024
| From: Bob <b@example.org>
| Subject: -?
|
| body two
|
& -n -f box
$ $[%s]; echo still-running
> quit: text from a message is not a command
> still-running
$ from + 2
>    2  N  Bob                    Jan  1  1:00am (6) -?
$ echo $[%s]
> -?
$ echo -n $%s ; echo
> -?
# As the target of copy it names a file, not help.
$ copy $[%s]
> Copying message 2 ... 7 lines
> Saved 1 message to -_
