# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           arith     enable    my_hdr    sound     uncmd     version
> about       calc      expand    readonly  source    unignore
> alias       cmd       help      retain    un_hdr    unretain
> alternates  disable   ignore    set       unalias   unset
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
