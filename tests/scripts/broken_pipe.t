# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           arith     enable    ignore    retain    unalias   unset
> about       calc      exit      my_hdr    set       uncmd     while
> alias       cmd       expand    quit      sound     unignore
> alternates  disable   help      readonly  un_hdr    unretain
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
