# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           arith     enable    history   readonly  un_hdr    unretain
> about       calc      exit      ignore    retain    unalias   unset
> alias       cmd       expand    my_hdr    set       uncmd     while
> alternates  disable   help      quit      sound     unignore
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
