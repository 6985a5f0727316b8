# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           calc      expand    quit      sound     unignore
> about       cmd       help      readonly  source    unretain
> alias       disable   history   retain    un_hdr    unset
> alternates  enable    ignore    saveopts  unalias   version
> arith       exit      my_hdr    set       uncmd     while
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
