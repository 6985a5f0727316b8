# Command aliases, address aliases, your own header lines and the header
# lists: definitions, listings, tests and removal.
$ cmd twice "calc !* * 2"
$ cmd twice
> calc !* * 2
$ alias team ann@example bob@example
$ group solo=cy@example
$ alias
> solo     	cy@example
> team     	ann@example, bob@example
$ alias nobody
> nobody: not defined
$ my_hdr X-Mailer-Note: "sent by hand"
$ my_hdr Organization: none
$ my_hdr
> X-Mailer-Note:     	sent by hand
> Organization:     	none
$ un_hdr X-Mailer-Note:
$ retain From Subject Date
$ unretain Date
$ retain
> From
> Subject
$ set a | ignore x
> ignore: cannot take a message list from a pipe
$ unalias *
$ alias
$ alternates hub joe@far.example
$ alternates
> hub !far.example!joe 
? 0
