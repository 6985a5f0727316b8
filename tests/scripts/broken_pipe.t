# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           cmd       functions  quit      sound       unignore
> about       disable   help       readonly  source      uninterpose
> alias       enable    history    retain    un_hdr      unretain
> alternates  exit      ignore     saveopts  unalias     unset
> arith       expand    interpose  set       uncmd       version
> calc        function  my_hdr     shift     unfunction  while
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
