# "?" lists the commands in byte order, in columns, then a hint; the
# synonyms of display and search (pick) stand beside them.
$ ?
> +         Pinup       debug     from       p         shift       uninterpose
> -         Print       delete    function   pick      sort        unmark
> :a        Read        detach    functions  pinup     sound       unpreserve
> :d        T           disable   headers    preserve  source      unretain
> :f        Type        display   help       previous  stop        unset
> :h        about       each      hide       print     t           update
> :m        alias       echo      history    priority  top         uudecode
> :n        alternates  enable    iconify    quit      type        version
> :o        arith       error     ignore     read      un_hdr      w
> :p        ask         eval      interpose  readonly  unalias     while
> :r        attach      exit      mark       rename    uncmd       write
> :s        await       expand    match      retain    undelete    z
> :u        calc        filter    merge      s         undigest    z+
> :v        close       flags     msg_list   save      unfilter    z-
> ?         cmd         folder    my_hdr     saveopts  unfunction
> Display   co          folders   next       search    unhide
> P         copy        foreach   open       set       unignore
> Type "? command" for the help of one command.
? 0
