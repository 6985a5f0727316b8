# A failing command before ";" does not keep the rest of the line from
# running; the last command's status is what the program ends with.
$ nosuchcmd ; calc 1
> nosuchcmd: unknown command
> 1
$ disable ?
> disable: this command has been disabled
# An unsupported command says nothing when input is not a terminal.
$ sound
$ \calc 1;calc 2
> 1
> 2
# Nothing before a ";" is no command: it fails nothing.
$ calc 3; ;
> 3
$ ;
$ echo $status
> 0
? 0
