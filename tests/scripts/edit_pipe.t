# pipe hands messages to a program as an argument vector; edit replaces a
# message only when the editor finished and its file is one message.
& -n! -f box
< box
| From alice@example.org Mon Jan  1 09:00:00 2024
| From: alice@example.org
| To: tester
| Subject: first
| Date: Mon, 01 Jan 2024 09:00:00 +0000
|
| Hello there.
| From the second line.
|
| From bob@example.org Tue Jan  2 09:00:00 2024
| From: bob@example.org
| To: tester
| Subject: second
| Date: Tue, 02 Jan 2024 09:00:00 +0000
|
| Another body
| with two lines.
|
| From carol@example.org Wed Jan  3 09:00:00 2024
| From: carol@example.org
| Subject: parts
| MIME-Version: 1.0
| Content-Type: multipart/mixed; boundary="b1"
|
| --b1
| Content-Type: text/plain
|
| text
| --b1
| Content-Type: image/gif
| Content-Transfer-Encoding: base64
|
| R0lGODlhAQABAAAAACw=
| --b1--
# The first two messages as they stand in the file, with the empty lines
# that end them, counted by wc and by Python.
$ pipe 1-2 wc -l
> 18
$ pipe 1-2 python3 -c "import sys; print(sum(1 for _ in sys.stdin))"
> 18
# The environment reaches the program; its words arrive as they were split.
$ setenv FOO bar
$ pipe 1 sh -c 'echo $FOO'
> bar
$ pipe 1 sh -c 'printf "[%s]\n" "$@"' x 'two words' "a'b"
> [two words]
> [a'b]
# A subject is message text: it is one argument, never read by the shell.
$ pipe 2 printf "%s\n" $[%s]
> first
$ Pipe 2 cat
> Another body
> with two lines.
# No command: refused, nothing of the message is run.
$ pipe 2
> pipe: no command given; the text of a message is never run as a program
$ calc $status
> -1
$ pipe 1 false
$ calc $status
> -1
# edit with an editor that changes the file in place.
$ set editor="sed -i s/Another/Edited/"
$ edit 2
> Message 2: 10 lines
> Editing with sed -i s/Another/Edited/
$ Pipe 2 cat
> Edited body
> with two lines.
# v runs the visual editor, edit the editor.
$ set visual="sed -i s/Edited/Visual/"
$ v 2
> Message 2: 10 lines
> Editing with sed -i s/Edited/Visual/
$ Pipe 2 cat
> Visual body
> with two lines.
# An editor that fails leaves the message as it was.
< fail.sh
| echo broken > "$1"
| exit 1
< spoil.sh
| echo broken > "$1"
$ set editor="sh fail.sh"
$ edit 1
> Message 1: 10 lines
> Editing with sh fail.sh
> message 1 is unchanged: the editor did not finish, or its file is not one message
$ Pipe 1 cat
> Hello there.
> From the second line.
# An editor that leaves something that is no message changes nothing.
$ set editor="sh spoil.sh"
$ edit 1
> Message 1: 10 lines
> Editing with sh spoil.sh
>~ .*
> message 1 is unchanged: the editor did not finish, or its file is not one message
$ Pipe 1 cat
> Hello there.
> From the second line.
# A message with parts that are not text is not edited.
$ edit 3
> message 3 has parts that are not plain text; it is not edited
$ quit
>~ .*
