# Signals at the prompt.  An interrupt (or quit) drops the line being typed
# and the program goes on; a terminate signal ends it with 128 + 15 after the
# exit hooks ran (here "builtin saveopts" with the value of exit_saveopts,
# which writes nothing while the program ends on a signal).
= exit_saveopts=my opts
+ help
! INT
> orvex: interrupt (rubout)
$ calc 6 * 7
> 42
! QUIT
> orvex: quit (ASCII FS)
$ nosuch
> nosuch: unknown command
! TERM
> orvex: software termination signal from kill
? 143
