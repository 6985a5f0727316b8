# quit ends the program at once, with the status of the command before it;
# nothing after it is read.
$ calc 1
> 1
$ nosuch
> nosuch: unknown command
$ quit now
$ calc 2
? 1
