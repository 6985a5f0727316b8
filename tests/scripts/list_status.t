# The status of a list is that of the last command that ran: an empty part
# after the last ";" runs nothing and changes nothing, so the failure of
# the command before it is what the program ends with.
$ ? ; nosuchcmd ;
> ?           arith     enable    my_hdr    sound     uncmd     version
> about       calc      expand    readonly  source    unignore
> alias       cmd       help      retain    un_hdr    unretain
> alternates  disable   ignore    set       unalias   unset
> Type "? command" for the help of one command.
> nosuchcmd: unknown command
? 1
