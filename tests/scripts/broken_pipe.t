# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> +         ?           cmd       foreach    next      sound        unmark
> -         Display     delete    from       p         source       unpreserve
> :a        P           disable   function   pinup     t            unretain
> :d        Pinup       display   functions  preserve  top          unset
> :f        Print       each      headers    previous  type         version
> :h        Read        echo      help       print     un_hdr       while
> :m        T           enable    hide       priority  unalias      z
> :n        Type        error     history    quit      uncmd        z+
> :o        about       eval      ignore     read      undelete     z-
> :p        alias       exit      interpose  readonly  unfilter
> :r        alternates  expand    mark       retain    unfunction
> :s        arith       filter    match      saveopts  unhide
> :u        ask         flags     msg_list   set       unignore
> :v        calc        folder    my_hdr     shift     uninterpose
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
