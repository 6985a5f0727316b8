# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> +         ?           calc      functions  p         source       unpreserve
> -         Display     close     headers    pinup     stop         unretain
> :a        P           cmd       help       preserve  t            unset
> :d        Pinup       debug     hide       previous  top          update
> :f        Print       delete    history    print     type         version
> :h        Read        disable   iconify    priority  un_hdr       while
> :m        T           display   ignore     quit      unalias      z
> :n        Type        enable    interpose  read      uncmd        z+
> :o        about       exit      mark       readonly  undelete     z-
> :p        alias       expand    match      retain    unfunction
> :r        alternates  flags     msg_list   saveopts  unhide
> :s        arith       folder    my_hdr     set       unignore
> :u        ask         from      next       shift     uninterpose
> :v        await       function  open       sound     unmark
> Type "? command" for the help of one command.
? 0
