# The status of a list is that of the last command that ran: an empty part
# after the last ";" runs nothing and changes nothing, so the failure of
# the command before it is what the program ends with.
$ ? ; nosuchcmd ;
> ?           arith     enable    my_hdr    sound     unignore
> about       calc      expand    readonly  un_hdr    unretain
> alias       cmd       help      retain    unalias   unset
> alternates  disable   ignore    set       uncmd     while
> Type "? command" for the help of one command.
> nosuchcmd: unknown command
? 1
