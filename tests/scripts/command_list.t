# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           cmd       functions  quit      sound       unignore
> about       disable   help       readonly  source      uninterpose
> alias       enable    history    retain    un_hdr      unretain
> alternates  exit      ignore     saveopts  unalias     unset
> arith       expand    interpose  set       uncmd       version
> calc        function  my_hdr     shift     unfunction  while
> Type "? command" for the help of one command.
? 0
