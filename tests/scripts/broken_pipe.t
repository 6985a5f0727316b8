# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           calc      function   my_hdr    shift     unfunction   while
> about       cmd       functions  quit      sound     unignore
> alias       disable   help       readonly  source    uninterpose
> alternates  enable    history    retain    un_hdr    unretain
> arith       exit      ignore     saveopts  unalias   unset
> ask         expand    interpose  set       uncmd     version
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
