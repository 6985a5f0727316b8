# foreach over a list of file patterns: the variable holds each name in
# turn, and its earlier value comes back afterwards.
< notes/b.txt
| b
< notes/a.txt
| a
< notes/c.md
| c
$ set f = earlier
$ foreach f (notes/*.txt notes/*.md missing) 'echo file $f'
> file notes/a.txt
> file notes/b.txt
> file notes/c.md
> file missing
$ echo $f
> earlier
# A variable that was not set is unset again; "~" and braces expand.
$ foreach g (~/notes/{c.md,a.txt}) 'echo $g'
> {home}/notes/c.md
> {home}/notes/a.txt
$ echo $?g
> 0
# A pattern that matches nothing gives no name; the status is 0.
$ foreach g (notes/*.none) 'echo $g' ; calc $status
> 0
# The first command that fails ends the loop and is its status.
$ foreach g (x y z) 'calc 1 / 0' ; calc $status
> calc: division by zero
> 0
> -1
# The list must be closed and followed by a command.
$ foreach g (x y 'echo $g'
> foreach: a message list or a list of files in parentheses must follow the variable
$ foreach g (x y)
> foreach: a command must follow the list
# Without a variable.
$ foreach
> foreach: the name of a variable must follow
$ calc $status
> -1
