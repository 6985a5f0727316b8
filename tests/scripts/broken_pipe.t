# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           calc      flags      history    readonly  source      unignore
> about       cmd       folder     ignore     retain    un_hdr      uninterpose
> alias       disable   function   interpose  saveopts  unalias     unretain
> alternates  enable    functions  match      set       uncmd       unset
> arith       exit      help       my_hdr     shift     unfunction  version
> ask         expand    hide       quit       sound     unhide      while
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
