# A failing command before ";" does not keep the rest of the line from
# running; the last command's status is what the program ends with.
$ nosuchcmd ; ?
> nosuchcmd: unknown command
> ?           arith     enable    ignore    set       uncmd
> about       calc      expand    my_hdr    sound     unignore
> alias       cmd       help      readonly  un_hdr    unretain
> alternates  disable   history   retain    unalias   unset
> Type "? command" for the help of one command.
$ disable ?
> disable: this command has been disabled
# An unsupported command says nothing when input is not a terminal.
$ sound
$ \?;?
> ?           arith     enable    ignore    set       uncmd
> about       calc      expand    my_hdr    sound     unignore
> alias       cmd       help      readonly  un_hdr    unretain
> alternates  disable   history   retain    unalias   unset
> Type "? command" for the help of one command.
> ?           arith     enable    ignore    set       uncmd
> about       calc      expand    my_hdr    sound     unignore
> alias       cmd       help      readonly  un_hdr    unretain
> alternates  disable   history   retain    unalias   unset
> Type "? command" for the help of one command.
? 0
