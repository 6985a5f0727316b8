# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> +         Display     cmd       foreach    next      shift       unignore
> -         P           debug     from       open      sort        uninterpose
> :a        Pinup       delete    function   p         sound       unmark
> :d        Print       disable   functions  pinup     source      unpreserve
> :f        Read        display   headers    preserve  stop        unretain
> :h        T           each      help       previous  t           unset
> :m        Type        echo      hide       print     top         update
> :n        about       enable    history    priority  type        version
> :o        alias       error     iconify    quit      un_hdr      while
> :p        alternates  eval      ignore     read      unalias     z
> :r        arith       exit      interpose  readonly  uncmd       z+
> :s        ask         expand    mark       retain    undelete    z-
> :u        await       filter    match      saveopts  unfilter
> :v        calc        flags     msg_list   search    unfunction
> ?         close       folder    my_hdr     set       unhide
> Type "? command" for the help of one command.
? 0
