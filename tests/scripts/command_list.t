# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           arith     enable    ignore    retain    unalias   unset
> about       calc      exit      my_hdr    set       uncmd     while
> alias       cmd       expand    quit      sound     unignore
> alternates  disable   help      readonly  un_hdr    unretain
> Type "? command" for the help of one command.
? 0
