# "?" lists the commands in byte order, in columns, then a hint; the
# synonyms of display and search (pick) stand beside them.
$ ?
> +         Pinup       delete    functions  pinup     sound        unpreserve
> -         Print       disable   headers    preserve  source       unretain
> :a        Read        display   help       previous  stop         unset
> :d        T           each      hide       print     t            update
> :f        Type        echo      history    priority  top          uudecode
> :h        about       enable    iconify    quit      type         version
> :m        alias       error     ignore     read      un_hdr       w
> :n        alternates  eval      interpose  readonly  unalias      while
> :o        arith       exit      mark       rename    uncmd        write
> :p        ask         expand    match      retain    undelete     z
> :r        await       filter    merge      s         undigest     z+
> :s        calc        flags     msg_list   save      unfilter     z-
> :u        close       folder    my_hdr     saveopts  unfunction
> :v        cmd         folders   next       search    unhide
> ?         co          foreach   open       set       unignore
> Display   copy        from      p          shift     uninterpose
> P         debug       function  pick       sort      unmark
> Type "? command" for the help of one command.
? 0
