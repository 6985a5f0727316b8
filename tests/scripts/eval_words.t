# eval runs its words as a command line once more: separators and
# references in the text take effect on the second reading.  The folder
# is empty.
< empty
& -f empty
$ eval 'echo one; echo two'
> one
> two
$ set c = 'echo three | echo piped' n = 4
$ eval $c
> three
> piped
$ eval echo '$n'
> 4
$ eval 'calc $n * 2 ; calc 1 + $n'
> 8
> 5
# Text made from a folder or a message ($( ), $[ ], $%) is data: it stays
# one word, and its separators, quotes and references are never read.
$ eval echo "$(a;echo|INJECTED)"
> a;echo|INJECTED
$ eval echo x"$(it's)"y "$(say\"so\")" "$($n)"
> xit'sy say"so" $n
$ eval 'echo "$(b;c)"; echo after'
> b;c
> after
# (In a folder format "!" is the next history event number.)
$ eval echo "$(a!!b'c;~)"
> a99b'c;~
# "~" words before them, made longer, move nothing.
$ eval echo ~ ~/x "$(a;echo|INJ)" ~ "$(c;d)"
> {home} {home}/x a;echo|INJ {home} c;d
# A data word that was a whole command stays one word too.
$ eval "$(echo;calc)"
> echo;calc: text from a message is not a command
# The status is that of the line run; the formats of -h need a message.
$ eval calc 0 ; calc $status
> 0
> 0
$ eval 'nosuchcommand' ; calc $status
> nosuchcommand: unknown command
> -1
$ eval -h echo %s ; calc $status
> there are no messages
> -1
$ echo -h %s ; calc $status
> there are no messages
> -1
$ eval -hp echo x ; calc $status
> -h and -p cannot be given together
> -1
# -p expands the words as prompt formats ("\t" a tab, blanks to the next
# multiple of 8 columns; %f the folder's name).
$ eval -p echo a\tb %f
> a       b empty
# -m queues the text as typed keys, read after the line.
$ eval -m 'echo queued\n' ; echo first
> first
> queued
# An unknown option shows the usage of eval and fails.
$ eval -x echo y ; calc $status
> eval: unknown option -x
> Usage: eval [-h | -p] [-m] text ...
> -1
