# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?         about     arith     calc      disable   enable    help      sound
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
