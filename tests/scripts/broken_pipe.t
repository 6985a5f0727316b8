# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           arith     enable    my_hdr    sound     unignore
> about       calc      expand    readonly  un_hdr    unretain
> alias       cmd       help      retain    unalias   unset
> alternates  disable   ignore    set       uncmd     while
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
