# A line that does not fit in memory fails with the report of ENOMEM; the
# program goes on with the next line.
@ memory 150000
$*4000000 a 
> the command line was stopped by the error "Cannot allocate memory" (command_loop)
$ ?
> ?           arith     enable    my_hdr    sound     unignore
> about       calc      expand    readonly  un_hdr    unretain
> alias       cmd       help      retain    unalias   unset
> alternates  disable   ignore    set       uncmd     while
> Type "? command" for the help of one command.
? 0
