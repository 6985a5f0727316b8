# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           close     folder     interpose  retain    un_hdr       unretain
> about       cmd       function   match      saveopts  unalias      unset
> alias       disable   functions  my_hdr     set       uncmd        update
> alternates  enable    help       open       shift     unfunction   version
> arith       exit      history    quit       sound     unignore     while
> calc        expand    ignore     readonly   source    uninterpose
> Type "? command" for the help of one command.
? 0
