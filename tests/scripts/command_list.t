# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> +         ?           cmd       functions  pinup     sound        unmark
> -         Display     co        headers    preserve  source       unpreserve
> :a        P           copy      help       previous  t            unretain
> :d        Pinup       delete    hide       print     top          unset
> :f        Print       disable   history    priority  type         uudecode
> :h        Read        display   ignore     quit      un_hdr       version
> :m        T           enable    interpose  read      unalias      w
> :n        Type        exit      mark       readonly  uncmd        while
> :o        about       expand    match      retain    undelete     write
> :p        alias       flags     merge      s         undigest     z
> :r        alternates  folder    msg_list   save      unfunction   z+
> :s        arith       folders   my_hdr     saveopts  unhide       z-
> :u        ask         from      next       set       unignore
> :v        calc        function  p          shift     uninterpose
> Type "? command" for the help of one command.
? 0
