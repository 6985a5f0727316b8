# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> +         Pinup       delete    functions  preserve  source       unretain
> -         Print       disable   headers    previous  stop         unset
> :a        Read        display   help       print     t            update
> :d        T           each      hide       priority  top          uudecode
> :f        Type        echo      history    quit      type         version
> :h        about       enable    iconify    read      un_hdr       w
> :m        alias       error     ignore     readonly  unalias      while
> :n        alternates  eval      interpose  rename    uncmd        write
> :o        arith       exit      mark       retain    undelete     z
> :p        ask         expand    match      s         undigest     z+
> :r        await       filter    merge      save      unfilter     z-
> :s        calc        flags     msg_list   saveopts  unfunction
> :u        close       folder    my_hdr     search    unhide
> :v        cmd         folders   next       set       unignore
> ?         co          foreach   open       shift     uninterpose
> Display   copy        from      p          sort      unmark
> P         debug       function  pinup      sound     unpreserve
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
