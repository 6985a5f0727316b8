# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> +         Pinup       delete    function   pick      sort         unmark
> -         Print       detach    functions  pinup     sound        unpreserve
> :a        Read        disable   headers    preserve  source       unretain
> :d        T           display   help       previous  stop         unset
> :f        Type        each      hide       print     t            update
> :h        about       echo      history    priority  top          uudecode
> :m        alias       enable    iconify    quit      type         version
> :n        alternates  error     ignore     read      un_hdr       w
> :o        arith       eval      interpose  readonly  unalias      while
> :p        ask         exit      mark       rename    uncmd        write
> :r        await       expand    match      retain    undelete     z
> :s        calc        filter    merge      s         undigest     z+
> :u        close       flags     msg_list   save      unfilter     z-
> :v        cmd         folder    my_hdr     saveopts  unfunction
> ?         co          folders   next       search    unhide
> Display   copy        foreach   open       set       unignore
> P         debug       from      p          shift     uninterpose
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
