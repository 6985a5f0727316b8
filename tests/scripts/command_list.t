# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           arith     enable    history   readonly  un_hdr    unretain
> about       calc      exit      ignore    retain    unalias   unset
> alias       cmd       expand    my_hdr    set       uncmd     while
> alternates  disable   help      quit      sound     unignore
> Type "? command" for the help of one command.
? 0
