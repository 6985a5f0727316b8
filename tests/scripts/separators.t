# A failing command before ";" does not keep the rest of the line from
# running; the last command's status is what the program ends with.
$ nosuchcmd ; ?
> nosuchcmd: unknown command
> ?           arith     enable    my_hdr    sound     uncmd     version
> about       calc      expand    readonly  source    unignore
> alias       cmd       help      retain    un_hdr    unretain
> alternates  disable   ignore    set       unalias   unset
> Type "? command" for the help of one command.
$ disable ?
> disable: this command has been disabled
# An unsupported command says nothing when input is not a terminal.
$ sound
$ \?;?
> ?           arith     enable    my_hdr    sound     uncmd     version
> about       calc      expand    readonly  source    unignore
> alias       cmd       help      retain    un_hdr    unretain
> alternates  disable   ignore    set       unalias   unset
> Type "? command" for the help of one command.
> ?           arith     enable    my_hdr    sound     uncmd     version
> about       calc      expand    readonly  source    unignore
> alias       cmd       help      retain    un_hdr    unretain
> alternates  disable   ignore    set       unalias   unset
> Type "? command" for the help of one command.
? 0
