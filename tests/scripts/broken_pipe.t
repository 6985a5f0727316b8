# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> +         P           disable   functions  previous  source       unretain
> -         Pinup       display   headers    print     t            unset
> :a        Print       each      help       priority  top          uudecode
> :d        Read        echo      hide       quit      type         version
> :f        T           enable    history    read      un_hdr       w
> :h        Type        error     ignore     readonly  unalias      while
> :m        about       eval      interpose  rename    uncmd        write
> :n        alias       exit      mark       retain    undelete     z
> :o        alternates  expand    match      s         undigest     z+
> :p        arith       filter    merge      save      unfilter     z-
> :r        ask         flags     msg_list   saveopts  unfunction
> :s        calc        folder    my_hdr     search    unhide
> :u        cmd         folders   next       set       unignore
> :v        co          foreach   p          shift     uninterpose
> ?         copy        from      pinup      sort      unmark
> Display   delete      function  preserve   sound     unpreserve
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
