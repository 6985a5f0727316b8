# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> +         about       enable     history    preserve  shift     unfunction
> -         alias       exit       ignore     previous  sound     unhide
> ?         alternates  expand     interpose  print     source    unignore
> Display   arith       flags      mark       priority  t         uninterpose
> P         ask         folder     match      quit      top       unmark
> Pinup     calc        from       msg_list   read      type      unpreserve
> Print     cmd         function   my_hdr     readonly  un_hdr    unretain
> Read      delete      functions  next       retain    unalias   unset
> T         disable     help       p          saveopts  uncmd     version
> Type      display     hide       pinup      set       undelete  while
> Type "? command" for the help of one command.
? 0
