# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> +         Display     copy      foreach    next      set         unhide
> -         P           delete    from       p         shift       unignore
> :a        Pinup       disable   function   pinup     sort        uninterpose
> :d        Print       display   functions  preserve  sound       unmark
> :f        Read        each      headers    previous  source      unpreserve
> :h        T           echo      help       print     t           unretain
> :m        Type        enable    hide       priority  top         unset
> :n        about       error     history    quit      type        uudecode
> :o        alias       eval      ignore     read      un_hdr      version
> :p        alternates  exit      interpose  readonly  unalias     w
> :r        arith       expand    mark       retain    uncmd       while
> :s        ask         filter    match      s         undelete    write
> :u        calc        flags     merge      save      undigest    z
> :v        cmd         folder    msg_list   saveopts  unfilter    z+
> ?         co          folders   my_hdr     search    unfunction  z-
> Type "? command" for the help of one command.
? 0
