# Whatever bytes a quoted word holds, it stays one word: "|" or ";" followed
# by a NUL and a control byte is no pipe and no list.
$\ ? "|\0\x01"
> |^@^A: no such command or function
$\ ? ';\0\x01' ; ?
> ;^@^A: no such command or function
> ?           arith     enable    my_hdr    sound     unignore
> about       calc      expand    readonly  un_hdr    unretain
> alias       cmd       help      retain    unalias   unset
> alternates  disable   ignore    set       uncmd     while
> Type "? command" for the help of one command.
? 0
