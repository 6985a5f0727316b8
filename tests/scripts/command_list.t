# "?" lists the commands in byte order, in columns, then a hint; the
# synonyms of display and search (pick) stand beside them.
$ ?
> +         Print       delete     headers    pick      source        unmap
> -         Read        detach     help       pinup     stop          unmap!
> :a        T           disable    hide       preserve  t             unmark
> :d        Type        display    history    previous  task_meter    unmenu
> :f        about       each       iconify    print     top           unpreserve
> :h        alias       echo       ignore     priority  type          unretain
> :m        alternates  enable     interpose  quit      un_hdr        unset
> :n        arith       error      lpr        read      unalias       update
> :o        ask         eval       map        readonly  unbind        uudecode
> :p        await       exit       map!       rename    unbind-macro  version
> :r        bind        expand     mark       retain    unbutton      w
> :s        bind-macro  filter     match      s         uncmd         while
> :u        button      flags      menu       save      undelete      write
> :v        calc        folder     merge      saveopts  undigest      z
> ?         close       folders    msg_list   search    unfilter      z+
> Button    cmd         foreach    my_hdr     set       unfunction    z-
> Display   co          from       next       shift     unhide
> P         copy        function   open       sort      unignore
> Pinup     debug       functions  p          sound     uninterpose
> Type "? command" for the help of one command.
? 0
