# A line with an unmatched quote runs nothing and is a failure, as an
# unknown command is: the program ends with status 1.
$ ?
> ?           arith     enable    ignore    set       uncmd
> about       calc      expand    my_hdr    sound     unignore
> alias       cmd       help      readonly  un_hdr    unretain
> alternates  disable   history   retain    unalias   unset
> Type "? command" for the help of one command.
$ ? "open
> unmatched "
? 1
