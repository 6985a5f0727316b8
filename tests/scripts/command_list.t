# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           calc      expand    quit      sound     unignore
> about       cmd       help      readonly  source    unretain
> alias       disable   history   retain    un_hdr    unset
> alternates  enable    ignore    saveopts  unalias   version
> arith       exit      my_hdr    set       uncmd     while
> Type "? command" for the help of one command.
? 0
