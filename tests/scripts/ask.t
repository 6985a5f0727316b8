# The questions are asked in an empty folder, where a message answer is
# refused.
< empty.mbox
& -f empty.mbox
# A yes/no question: the status is 0 for yes, 1 for no; a default
# beginning with "n" makes an empty reply no.
$ ask "Go on?"
$ yes
$ calc $status
> 0
$ ask -d n "Go on?"
$
$ calc $status
> 1
$ ask -d y "Go on?"
$ no
$ calc $status
> 1
# A numbered list: a number picks that choice, 0 asks for an answer of
# one's own.
$ ask -i color "Color?" red green blue
$ 3
>  1) red
>  2) green
>  3) blue
$ $color
> blue: unknown command
$ ask -i color "Color?" red green blue
$ 0
$ mauve
>  1) red
>  2) green
>  3) blue
$ $color
> mauve: unknown command
# With -m an answer that is no choice is refused and asked again; so is a
# number beyond the list.
$ ask -m -i color "Color?" red green
$ purple
$ 9
$ 2
>  1) red
>  2) green
> Please answer with one of the choices.
> There is no choice 9.
$ $color
> green: unknown command
# A default that is no choice is offered first; an empty reply takes it.
$ ask -d black -i color "Color?" red green
$
>  1) black
>  2) red
>  3) green
$ $color
> black: unknown command
# Without a list, digits are an answer like any other.
$ ask -i n "How many?"
$ 7
$ calc $n * 6
> 42
# Hidden input takes the default on an empty reply; it is refused together
# with choices, and the answer is then shown.
$ ask -n -d 5 -i n "How many?"
$
$ calc $n
> 5
$ ask -n -i n "Which?" 8 9
$ 1
> hidden input cannot be used with choices or a file or message answer; the answer will be shown
>  1) 8
>  2) 9
$ calc $n
> 8
# Errors of use.
$ ask -i version "Version?"
> ask: version is computed and cannot be set
$ ask "Pick one" a b
> usage: ask [-d default] [-i|-f|-l name] [-m] [-n] prompt [choices ...]
> ("ask -?" shows the help; choices need a variable to hold the answer)
$ ask -d a -d b "Twice?"
> ask: only one default may be given
$ ask -i a -f b "Twice?"
> ask: only one variable may be named
$ ask -l m "Which message?"
> ask: no messages.
# At the end of input the question is cancelled.
$ calc 1
> 1
$ ask -i last "Anything?"
? 1
