# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           cmd       function   match     set       uncmd        version
> about       disable   functions  my_hdr    shift     unfunction   while
> alias       enable    help       quit      sound     unignore
> alternates  exit      history    readonly  source    uninterpose
> arith       expand    ignore     retain    un_hdr    unretain
> calc        folder    interpose  saveopts  unalias   unset
> Type "? command" for the help of one command.
? 0
