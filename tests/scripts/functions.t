# User functions in a script: a definition over several lines, a call with
# positional parameters, a function that calls itself, one set out on one
# line, listings, shift, help, and a removed function.
& -n! -F funcs.rc
< funcs.rc
| function dbl() {
| 	calc $1 * 2
| }
| dbl 4
| function loop() {
|     calc $1
|     loop 1
| }
| loop 7
| set recursive
| function down() {
|     if $1 > 0
|         down `calc $1 - 1`
|     else
|         calc 99
|     endif
| }
| down 5
| unset recursive
| function show() { 'calc $# + 10' }
| show a b c
| function args() {
|     #%
|     # prints its argument count after dropping one
|     #%
|     shift
|     calc $# + 20
| }
| args x y
| args -?
| functions
| function dbl
| unfunction dbl
| dbl 3
> 8
> 7
> loop: a function cannot call itself unless recursive is set
> 99
> 13
> 21
> args: a user function
>  prints its argument count after dropping one
> args      dbl       down      loop      show
> dbl() {
>     calc $1 * 2
> }
> dbl: unknown command
? 1
