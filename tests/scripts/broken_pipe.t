# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?         alternates  enable    ignore    retain    un_hdr    unignore
> about     cmd         expand    my_hdr    set       unalias   unretain
> alias     disable     help      readonly  sound     uncmd     unset
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
