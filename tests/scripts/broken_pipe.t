# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           close     folder     interpose  saveopts  uncmd        update
> about       cmd       function   match      set       unfunction   version
> alias       disable   functions  my_hdr     shift     unhide       while
> alternates  enable    help       open       sound     unignore
> arith       exit      hide       quit       source    uninterpose
> ask         expand    history    readonly   un_hdr    unretain
> calc        flags     ignore     retain     unalias   unset
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
