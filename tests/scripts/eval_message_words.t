# Text from a message is data: the summary formats of -h and the $[ ] and
# $% references give exactly one word, whose separators are never read,
# through eval and the loops too.
< box
| From a@example.org Mon Jan  1 00:00:00 2024
| From: Ann <a@example.org>
| Subject: hi; echo INJECTED | x
|
| body one
|
& -f box
$ echo -h %s from %n
> hi; echo INJECTED | x from Ann
$ echo $[%s]
> hi; echo INJECTED | x
$ eval echo $[%s] $%s
> hi; echo INJECTED | x hi; echo INJECTED | x
$ eval -h echo %s
> hi; echo INJECTED | x
$ eval 'echo $[%s]'
> hi; echo INJECTED | x
$ eval -h 'eval echo %s'
> hi; echo INJECTED | x
$ each 1 'echo $[%n]'
> Ann 1
$ each 1 "$[%s]"
> hi; echo INJECTED | x: text from a message is not a command
$ calc $status
> -1
