# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?         disable   enable    sound
> Type "? command" for the help of one command.
? 0
