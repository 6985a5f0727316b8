# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           calc      expand    quit      source    unretain
> about       cmd       help      readonly  un_hdr    unset
> alias       disable   history   retain    unalias   version
> alternates  enable    ignore    set       uncmd     while
> arith       exit      my_hdr    sound     unignore
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
