# Whatever bytes a quoted word holds, it stays one word: "|" or ";" followed
# by a NUL and a control byte is no pipe and no list.
$\ ? "|\0\x01"
> |^@^A: no such command or function
$\ ? ';\0\x01' ; ?
> ;^@^A: no such command or function
> ?           arith     enable    my_hdr    sound     uncmd     version
> about       calc      expand    readonly  source    unignore
> alias       cmd       help      retain    un_hdr    unretain
> alternates  disable   ignore    set       unalias   unset
> Type "? command" for the help of one command.
? 0
