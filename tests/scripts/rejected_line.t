# A line with an unmatched quote runs nothing and is a failure, as an
# unknown command is: the program ends with status 1.
$ ?
> ?           arith     enable    my_hdr    sound     unignore
> about       calc      expand    readonly  un_hdr    unretain
> alias       cmd       help      retain    unalias   unset
> alternates  disable   ignore    set       uncmd     while
> Type "? command" for the help of one command.
$ ? "open
> unmatched "
? 1
