# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           calc      expand    quit      source    unretain
> about       cmd       help      readonly  un_hdr    unset
> alias       disable   history   retain    unalias   version
> alternates  enable    ignore    set       uncmd     while
> arith       exit      my_hdr    sound     unignore
> Type "? command" for the help of one command.
? 0
