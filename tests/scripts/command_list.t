# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           calc      expand     ignore     retain    un_hdr      uninterpose
> about       cmd       function   interpose  set       unalias     unretain
> alias       disable   functions  my_hdr     shift     uncmd       unset
> alternates  enable    help       quit       sound     unfunction  version
> arith       exit      history    readonly   source    unignore    while
> Type "? command" for the help of one command.
? 0
