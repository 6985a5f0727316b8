# With unix set, a word that is no command names a program: its words are
# the argument vector, each quoted word one argument, and no shell reads
# them again.  Without unix, or after "builtin", the word is unknown.
$ printf x
> printf: unknown command
$ set unix
$ printf '[%s]\n' 'a b; c' "x|y" '$HOME' '`id`'
> [a b; c]
> [x|y]
> [$HOME]
> [`id`]
$ printf '[%s]\n' one ; printf '[%s]\n' two
> [one]
> [two]
$ no-such-program-here a
> Can't execute "no-such-program-here a", error 2
$ builtin printf x
> printf: unknown command
# A program gets the default action of the file-size signal, which the
# engine itself ignores (bit 24 of the mask of ignored signals).
$ sh -c 'm=$(sed -n "s/^SigIgn:[[:space:]]*//p" /proc/self/status); echo $(( (0x$m >> 24) & 1 ))'
> 0
# The status follows the program: a failing one fails the line.
$ sh -c 'exit 3'
? 1
