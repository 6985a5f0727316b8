# A hang-up ends the program like a terminate signal: the exit hooks run
# and the status is 128 + 1.
= exit_saveopts=
$ ?
> ?         about     arith     calc      disable   enable    help      sound
> Type "? command" for the help of one command.
! HUP
> orvex: hangup
> saveopts: unknown command
? 129
