# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           arith     enable    my_hdr    sound     uncmd     version
> about       calc      expand    readonly  source    unignore
> alias       cmd       help      retain    un_hdr    unretain
> alternates  disable   ignore    set       unalias   unset
> Type "? command" for the help of one command.
? 0
