# Without the message catalogue the program stops at once, naming the file.
= OVLIB={home}
$ ?
> orvex-term: cannot read the message catalogue {home}/messages.cat
? 1
