# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           cmd       functions  my_hdr    shift     unfunction   while
> about       disable   help       quit      sound     unignore
> alias       enable    history    readonly  source    uninterpose
> alternates  exit      ignore     retain    un_hdr    unretain
> arith       expand    interpose  saveopts  unalias   unset
> calc        function  match      set       uncmd     version
> Type "? command" for the help of one command.
? 0
