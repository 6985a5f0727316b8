# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> +         Pinup       debug     from       opop_sync  set         unignore
> -         Print       delete    function   p          shift       uninterpose
> :a        Read        detach    functions  pick       sort        unmark
> :d        T           disable   headers    pinup      sound       unpreserve
> :f        Type        display   help       preserve   source      unretain
> :h        about       each      hide       previous   stop        unset
> :m        alias       echo      history    print      t           update
> :n        alternates  enable    iconify    priority   top         uudecode
> :o        arith       error     ignore     quit       type        version
> :p        ask         eval      interpose  read       un_hdr      w
> :r        attach      exit      mark       readonly   unalias     while
> :s        await       expand    match      rename     uncmd       write
> :u        calc        filter    merge      retain     undelete    z
> :v        close       flags     msg_list   s          undigest    z+
> ?         cmd         folder    my_hdr     save       unfilter    z-
> Display   co          folders   next       saveopts   unfunction
> P         copy        foreach   open       search     unhide
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
