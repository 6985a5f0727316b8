# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           calc      function   match     set       uncmd        version
> about       cmd       functions  my_hdr    shift     unfunction   while
> alias       disable   help       quit      sound     unignore
> alternates  enable    history    readonly  source    uninterpose
> arith       exit      ignore     retain    un_hdr    unretain
> ask         expand    interpose  saveopts  unalias   unset
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
