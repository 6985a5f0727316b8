# A line that does not fit in memory fails with the report of ENOMEM; the
# program goes on with the next line.
@ memory 150000
$*4000000 a 
> the command line was stopped by the error "Cannot allocate memory" (command_loop)
$ ?
> ?           arith     enable    my_hdr    sound     uncmd     version
> about       calc      expand    readonly  source    unignore
> alias       cmd       help      retain    un_hdr    unretain
> alternates  disable   ignore    set       unalias   unset
> Type "? command" for the help of one command.
? 0
