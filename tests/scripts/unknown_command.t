# An unknown word is reported; the program ends with the failure.
$ nosuchcmd
> nosuchcmd: unknown command
? 1
