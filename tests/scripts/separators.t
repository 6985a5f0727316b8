# A failing command before ";" does not keep the rest of the line from
# running; the last command's status is what the program ends with.
$ nosuchcmd ; ?
> nosuchcmd: unknown command
> ?         about     arith     calc      disable   enable    help      sound
> Type "? command" for the help of one command.
$ disable ?
> disable: this command has been disabled
# An unsupported command says nothing when input is not a terminal.
$ sound
$ \?;?
> ?         about     arith     calc      disable   enable    help      sound
> Type "? command" for the help of one command.
> ?         about     arith     calc      disable   enable    help      sound
> Type "? command" for the help of one command.
? 0
