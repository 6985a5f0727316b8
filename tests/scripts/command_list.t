# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           arith     enable    ignore    set       uncmd     while
> about       calc      expand    my_hdr    sound     unignore
> alias       cmd       help      readonly  un_hdr    unretain
> alternates  disable   history   retain    unalias   unset
> Type "? command" for the help of one command.
? 0
