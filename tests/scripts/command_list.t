# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> +         about       enable     interpose  print     source      uninterpose
> -         alias       exit       mark       priority  t           unmark
> ?         alternates  expand     match      quit      top         unpreserve
> Display   arith       folder     msg_list   read      type        unretain
> P         ask         from       my_hdr     readonly  un_hdr      unset
> Pinup     calc        function   next       retain    unalias     version
> Print     cmd         functions  p          saveopts  uncmd       while
> Read      delete      help       pinup      set       undelete
> T         disable     history    preserve   shift     unfunction
> Type      display     ignore     previous   sound     unignore
> Type "? command" for the help of one command.
? 0
