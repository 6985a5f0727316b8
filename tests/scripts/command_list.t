# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           calc      folder     interpose  saveopts  unalias      unset
> about       cmd       function   match      set       uncmd        version
> alias       disable   functions  my_hdr     shift     unfunction   while
> alternates  enable    help       quit       sound     unignore
> arith       exit      history    readonly   source    uninterpose
> ask         expand    ignore     retain     un_hdr    unretain
> Type "? command" for the help of one command.
? 0
