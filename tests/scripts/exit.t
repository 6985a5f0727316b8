# exit takes no words but -f; the end of other input than a terminal quits
# without a question, even when verify asks for one.
$ exit now
> exit: too many arguments
$ set verify=quit
$ calc 3
> 3
? 0
