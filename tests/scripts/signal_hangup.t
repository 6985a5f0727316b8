# A hang-up ends the program like a terminate signal: the exit hooks run
# and the status is 128 + 1.
= exit_saveopts=
$ calc 6 * 7
> 42
! HUP
> orvex: hangup
? 129
