# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> +         P           copy      foreach    next      set         unhide
> -         Pinup       debug     from       open      shift       unignore
> :a        Print       delete    function   p         sort        uninterpose
> :d        Read        disable   functions  pinup     sound       unmark
> :f        T           display   headers    preserve  source      unpreserve
> :h        Type        each      help       previous  stop        unretain
> :m        about       echo      hide       print     t           unset
> :n        alias       enable    history    priority  top         update
> :o        alternates  error     iconify    quit      type        uudecode
> :p        arith       eval      ignore     read      un_hdr      version
> :r        ask         exit      interpose  readonly  unalias     w
> :s        await       expand    mark       retain    uncmd       while
> :u        calc        filter    match      s         undelete    write
> :v        close       flags     merge      save      undigest    z
> ?         cmd         folder    msg_list   saveopts  unfilter    z+
> Display   co          folders   my_hdr     search    unfunction  z-
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
