# A function typed on standard input: its body is read from the lines that
# follow the definition, and the loop goes on after the closing brace.
& -n!
$ function tri() {
$ calc $1 * 3
$ }
$ tri 3
$ function one() { 'calc $1 + 1' }
$ one 41
> 9
> 42
