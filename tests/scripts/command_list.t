# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           calc      flags      history    readonly  source      unignore
> about       cmd       folder     ignore     retain    un_hdr      uninterpose
> alias       disable   function   interpose  saveopts  unalias     unretain
> alternates  enable    functions  match      set       uncmd       unset
> arith       exit      help       my_hdr     shift     unfunction  version
> ask         expand    hide       quit       sound     unhide      while
> Type "? command" for the help of one command.
? 0
