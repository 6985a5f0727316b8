# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           calc      flags      ignore     retain    un_hdr      uninterpose
> about       cmd       function   interpose  saveopts  unalias     unretain
> alias       disable   functions  match      set       uncmd       unset
> alternates  enable    help       my_hdr     shift     unfunction  version
> arith       exit      hide       quit       sound     unhide      while
> ask         expand    history    readonly   source    unignore
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
