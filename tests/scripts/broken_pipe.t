# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           calc      expand     ignore     retain    un_hdr      uninterpose
> about       cmd       function   interpose  set       unalias     unretain
> alias       disable   functions  my_hdr     shift     uncmd       unset
> alternates  enable    help       quit       sound     unfunction  version
> arith       exit      history    readonly   source    unignore    while
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
