# saveopts writes the functions and interposers made since system.rc, and
# the removal of a start-up function; the file read back defines them again.
@ library
<+ lib/system.rc
| function sysfn() {
|     calc 1
| }
& -L {home}/lib -n
$ function dbl() {
$     calc $1 * 2
$ }
$ function shout() {
$     calc 100
$ }
$ interpose -before calc shout
$ unfunction sysfn
$ saveopts -f out.rc
> options saved in out.rc
$ uninterpose -before calc shout
$ unfunction dbl shout
$ function sysfn() {
$     calc 1
$ }
$ source out.rc
$ dbl 21
> 100
> 42
$ sysfn
> sysfn: unknown command
? 1
