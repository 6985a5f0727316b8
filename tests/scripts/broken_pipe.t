# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> +         ?           cmd       foreach    next      shift       unignore
> -         Display     delete    from       p         sort        uninterpose
> :a        P           disable   function   pinup     sound       unmark
> :d        Pinup       display   functions  preserve  source      unpreserve
> :f        Print       each      headers    previous  t           unretain
> :h        Read        echo      help       print     top         unset
> :m        T           enable    hide       priority  type        version
> :n        Type        error     history    quit      un_hdr      while
> :o        about       eval      ignore     read      unalias     z
> :p        alias       exit      interpose  readonly  uncmd       z+
> :r        alternates  expand    mark       retain    undelete    z-
> :s        arith       filter    match      saveopts  unfilter
> :u        ask         flags     msg_list   search    unfunction
> :v        calc        folder    my_hdr     set       unhide
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
