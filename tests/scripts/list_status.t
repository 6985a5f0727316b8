# The status of a list is that of the last command that ran: an empty part
# after the last ";" runs nothing and changes nothing, so the failure of
# the command before it is what the program ends with.
$ calc 1 ; nosuchcmd ;
> 1
> nosuchcmd: unknown command
? 1
