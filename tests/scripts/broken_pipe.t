# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           close     folder     interpose  retain    un_hdr       unretain
> about       cmd       function   match      saveopts  unalias      unset
> alias       disable   functions  my_hdr     set       uncmd        update
> alternates  enable    help       open       shift     unfunction   version
> arith       exit      history    quit       sound     unignore     while
> calc        expand    ignore     readonly   source    uninterpose
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
