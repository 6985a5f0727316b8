# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           calc      expand     history    quit      source      unignore
> about       close     flags      iconify    readonly  stop        uninterpose
> alias       cmd       folder     ignore     retain    un_hdr      unretain
> alternates  debug     function   interpose  saveopts  unalias     unset
> arith       disable   functions  match      set       uncmd       update
> ask         enable    help       my_hdr     shift     unfunction  version
> await       exit      hide       open       sound     unhide      while
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
