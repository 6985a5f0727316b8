# A failing command before ";" does not keep the rest of the line from
# running; the last command's status is what the program ends with.
$ nosuchcmd ; ?
> nosuchcmd: unknown command
> ?         alternates  enable    ignore    retain    un_hdr    unignore
> about     cmd         expand    my_hdr    set       unalias   unretain
> alias     disable     help      readonly  sound     uncmd     unset
> Type "? command" for the help of one command.
$ disable ?
> disable: this command has been disabled
# An unsupported command says nothing when input is not a terminal.
$ sound
$ \?;?
> ?         alternates  enable    ignore    retain    un_hdr    unignore
> about     cmd         expand    my_hdr    set       unalias   unretain
> alias     disable     help      readonly  sound     uncmd     unset
> Type "? command" for the help of one command.
> ?         alternates  enable    ignore    retain    un_hdr    unignore
> about     cmd         expand    my_hdr    set       unalias   unretain
> alias     disable     help      readonly  sound     uncmd     unset
> Type "? command" for the help of one command.
? 0
