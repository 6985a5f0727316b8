# "?" lists the commands in byte order, in columns, then a hint; the
# synonyms of display and search (pick) stand beside them.
$ ?
> +         Type        echo       map        retain        undigest
> -         about       enable     map!       s             unfilter
> :a        alias       error      mark       save          unfunction
> :d        alternates  eval       match      saveopts      unhide
> :f        arith       exit       menu       search        unignore
> :h        ask         expand     merge      set           uninterpose
> :m        attach      filter     msg_list   shift         unmap
> :n        await       flags      my_hdr     sort          unmap!
> :o        bind        folder     next       sound         unmark
> :p        bind-macro  folders    open       source        unmenu
> :r        button      foreach    opop_sync  stop          unpreserve
> :s        calc        from       p          t             unretain
> :u        close       function   pick       task_meter    unset
> :v        cmd         functions  pinup      top           update
> ?         co          headers    preserve   type          uudecode
> Button    copy        help       previous   un_hdr        version
> Display   debug       hide       print      unalias       w
> P         delete      history    priority   unbind        while
> Pinup     detach      iconify    quit       unbind-macro  write
> Print     disable     ignore     read       unbutton      z
> Read      display     interpose  readonly   uncmd         z+
> T         each        lpr        rename     undelete      z-
> Type "? command" for the help of one command.
? 0
