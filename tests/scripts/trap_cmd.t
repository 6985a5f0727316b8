# trap: only EXIT takes a command; every signal may be cleared, and the
# exit trap runs at quit.
$ trap
> No traps are set.
$ trap "echo one two" INT
> INT: no trap can be set for this signal
$ trap "echo one two" 99
> 99: no trap can be set for this signal
$ function bye() { 'echo bye' }
$ trap "echo one two" EXIT
$ trap
> Traps set:
> trap "echo one two" EXIT
$ trap EXIT
$ trap
> No traps are set.
# A word that names no signal ends the list; digits at the start count.
$ trap "echo x" 0x nosuch INT
$ trap
> Traps set:
> trap "echo x" EXIT
$ trap bye EXIT
$ quit
> bye
