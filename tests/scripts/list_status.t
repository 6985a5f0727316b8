# The status of a list is that of the last command that ran: an empty part
# after the last ";" runs nothing and changes nothing, so the failure of
# the command before it is what the program ends with.
$ ? ; nosuchcmd ;
> ?           arith     enable    ignore    set       uncmd
> about       calc      expand    my_hdr    sound     unignore
> alias       cmd       help      readonly  un_hdr    unretain
> alternates  disable   history   retain    unalias   unset
> Type "? command" for the help of one command.
> nosuchcmd: unknown command
? 1
