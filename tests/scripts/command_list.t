# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?         alternates  enable    ignore    retain    un_hdr    unignore
> about     cmd         expand    my_hdr    set       unalias   unretain
> alias     disable     help      readonly  sound     uncmd     unset
> Type "? command" for the help of one command.
? 0
