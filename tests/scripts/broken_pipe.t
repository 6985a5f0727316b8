# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> +         :v          ask       functions  pinup     sort        uninterpose
> -         ?           calc      headers    preserve  sound       unmark
> :a        Display     cmd       help       previous  source      unpreserve
> :d        P           delete    hide       print     t           unretain
> :f        Pinup       disable   history    priority  top         unset
> :h        Print       display   ignore     quit      type        version
> :m        Read        enable    interpose  read      un_hdr      while
> :n        T           exit      mark       readonly  unalias     z
> :o        Type        expand    match      retain    uncmd       z+
> :p        about       flags     msg_list   saveopts  undelete    z-
> :r        alias       folder    my_hdr     search    unfunction
> :s        alternates  from      next       set       unhide
> :u        arith       function  p          shift     unignore
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
