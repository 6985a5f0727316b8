# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           cmd       functions  my_hdr    shift     unfunction   while
> about       disable   help       quit      sound     unignore
> alias       enable    history    readonly  source    uninterpose
> alternates  exit      ignore     retain    un_hdr    unretain
> arith       expand    interpose  saveopts  unalias   unset
> calc        function  match      set       uncmd     version
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
