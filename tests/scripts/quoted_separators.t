# Whatever bytes a quoted word holds, it stays one word: "|" or ";" followed
# by a NUL and a control byte is no pipe and no list.
$\ ? "|\0\x01"
> |^@^A: no such command or function
$\ ? ';\0\x01' ; calc 1
> ;^@^A: no such command or function
> 1
? 0
