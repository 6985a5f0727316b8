# A line with an unmatched quote runs nothing and is a failure, as an
# unknown command is: the program ends with status 1.
$ ?
> ?           arith     enable    my_hdr    sound     uncmd     version
> about       calc      expand    readonly  source    unignore
> alias       cmd       help      retain    un_hdr    unretain
> alternates  disable   ignore    set       unalias   unset
> Type "? command" for the help of one command.
$ ? "open
> unmatched "
? 1
