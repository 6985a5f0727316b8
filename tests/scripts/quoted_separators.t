# Whatever bytes a quoted word holds, it stays one word: "|" or ";" followed
# by a NUL and a control byte is no pipe and no list.
$\ ? "|\0\x01"
> |^@^A: no such command or function
$\ ? ';\0\x01' ; ?
> ;^@^A: no such command or function
> ?           arith     enable    ignore    set       uncmd
> about       calc      expand    my_hdr    sound     unignore
> alias       cmd       help      readonly  un_hdr    unretain
> alternates  disable   history   retain    unalias   unset
> Type "? command" for the help of one command.
? 0
