# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> +         :v          ask       functions  pinup     source       unpreserve
> -         ?           calc      headers    preserve  t            unretain
> :a        Display     cmd       help       previous  top          unset
> :d        P           delete    hide       print     type         version
> :f        Pinup       disable   history    priority  un_hdr       while
> :h        Print       display   ignore     quit      unalias      z
> :m        Read        enable    interpose  read      uncmd        z+
> :n        T           exit      mark       readonly  undelete     z-
> :o        Type        expand    match      retain    unfunction
> :p        about       flags     msg_list   saveopts  unhide
> :r        alias       folder    my_hdr     set       unignore
> :s        alternates  from      next       shift     uninterpose
> :u        arith       function  p          sound     unmark
> Type "? command" for the help of one command.
? 0
