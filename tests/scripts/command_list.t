# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           calc      function   my_hdr    shift     unfunction   while
> about       cmd       functions  quit      sound     unignore
> alias       disable   help       readonly  source    uninterpose
> alternates  enable    history    retain    un_hdr    unretain
> arith       exit      ignore     saveopts  unalias   unset
> ask         expand    interpose  set       uncmd     version
> Type "? command" for the help of one command.
? 0
