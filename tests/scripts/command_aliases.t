# Command aliases defined with cmd: the command's arguments go where the
# definition says "!*" (or at its end), and an alias may name others.
$ cmd twice "calc !* * 2"
$ twice 21
> 42
$ twice "(3 + 4)"
> 14
$ cmd sum calc
$ sum 1 + 2 ; sum 5 ; twice 1
> 3
> 5
> 2
$ cmd last "calc !$ + 0"
$ last 1 2 7
> 7
$ cmd quad "twice 2 * !*"
$ quad 5
> 20
# An alias may hide the command of its own name; "\" and builtin reach the
# command past it.
$ cmd calc "calc 100 + !*"
$ calc 1
> 101
$ \calc 1 ; builtin calc 2
> 1
> 2
$ uncmd calc
# Two aliases naming each other fail, and nothing of the line runs.
$ cmd ping pong
$ cmd pong ping
$ calc 1 ; ping
> aliases nest too deeply (at most 19 levels)
# History references and aliases together: the line is filed before its
# aliases are expanded.
$ twice 8
> 16
$ !!:s/8/9/
> twice 9
> 18
? 0
