# A line with an unmatched quote runs nothing and is a failure, as an
# unknown command is: the program ends with status 1.
$ calc 1
> 1
$ ? "open
> unmatched "
? 1
