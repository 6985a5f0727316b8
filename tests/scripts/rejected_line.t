# A line with an unmatched quote runs nothing and is a failure, as an
# unknown command is: the program ends with status 1.
$ ?
> ?         about     arith     calc      disable   enable    help      sound
> Type "? command" for the help of one command.
$ ? "open
> unmatched "
? 1
