# A line that does not fit in memory fails with the report of ENOMEM; the
# program goes on with the next line.
@ memory 150000
$*4000000 a 
> the command line was stopped by the error "Cannot allocate memory" (command_loop)
$ ?
> ?           arith     enable    ignore    set       uncmd
> about       calc      expand    my_hdr    sound     unignore
> alias       cmd       help      readonly  un_hdr    unretain
> alternates  disable   history   retain    unalias   unset
> Type "? command" for the help of one command.
? 0
