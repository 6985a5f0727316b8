# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> +         Pinup       delete    function   pinup     sound        unpreserve
> -         Print       detach    functions  preserve  source       unretain
> :a        Read        disable   headers    previous  stop         unset
> :d        T           display   help       print     t            update
> :f        Type        each      hide       priority  top          uudecode
> :h        about       echo      history    quit      type         version
> :m        alias       enable    iconify    read      un_hdr       w
> :n        alternates  error     ignore     readonly  unalias      while
> :o        arith       eval      interpose  rename    uncmd        write
> :p        ask         exit      mark       retain    undelete     z
> :r        await       expand    match      s         undigest     z+
> :s        calc        filter    merge      save      unfilter     z-
> :u        close       flags     msg_list   saveopts  unfunction
> :v        cmd         folder    my_hdr     search    unhide
> ?         co          folders   next       set       unignore
> Display   copy        foreach   open       shift     uninterpose
> P         debug       from      p          sort      unmark
> Type "? command" for the help of one command.
? 0
