# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           arith     enable    ignore    set       uncmd     while
> about       calc      expand    my_hdr    sound     unignore
> alias       cmd       help      readonly  un_hdr    unretain
> alternates  disable   history   retain    unalias   unset
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
