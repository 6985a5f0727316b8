# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?         about     arith     calc      disable   enable    help      sound
> Type "? command" for the help of one command.
? 0
