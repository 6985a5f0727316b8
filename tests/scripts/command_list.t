# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           close     folder     interpose  saveopts  uncmd        update
> about       cmd       function   match      set       unfunction   version
> alias       disable   functions  my_hdr     shift     unhide       while
> alternates  enable    help       open       sound     unignore
> arith       exit      hide       quit       source    uninterpose
> ask         expand    history    readonly   un_hdr    unretain
> calc        flags     ignore     retain     unalias   unset
> Type "? command" for the help of one command.
? 0
