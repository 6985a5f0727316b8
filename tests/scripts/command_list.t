# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           calc      expand     history    quit      source      unignore
> about       close     flags      iconify    readonly  stop        uninterpose
> alias       cmd       folder     ignore     retain    un_hdr      unretain
> alternates  debug     function   interpose  saveopts  unalias     unset
> arith       disable   functions  match      set       uncmd       update
> ask         enable    help       my_hdr     shift     unfunction  version
> await       exit      hide       open       sound     unhide      while
> Type "? command" for the help of one command.
? 0
