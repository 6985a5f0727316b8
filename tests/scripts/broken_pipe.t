# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> +           arith       exit       msg_list   s             unfilter
> -           ask         expand     multikey   save          unfunction
> :a          attach      filter     my_hdr     saveopts      unhide
> :d          await       flags      next       screencmd     unignore
> :f          bind        folder     open       search        uninterpose
> :h          bind-macro  folders    opop_sync  set           unmap
> :m          bindkey     foreach    p          setenv        unmap!
> :n          button      from       page       shift         unmark
> :o          calc        function   pick       sort          unmenu
> :p          cd          functions  pinup      sound         unmultikey
> :r          chroot      headers    pipe       source        unpreserve
> :s          close       help       preserve   stop          unretain
> :u          cmd         hide       previous   stty          unset
> :v          co          history    print      t             unsetenv
> ?           compcmd     iconify    printenv   task_meter    update
> Button      copy        ignore     priority   top           uudecode
> Display     debug       interpose  pwd        trap          v
> P           delete      jobs       quit       type          version
> Pinup       detach      lpr        read       un_hdr        w
> Pipe        disable     ls         readonly   unalias       while
> Print       display     mail       remove     unbind        write
> Read        each        map        rename     unbind-macro  z
> T           echo        map!       reply      unbindkey     z+
> Type        edit        mark       replyall   unbutton      z-
> about       enable      match      resume     uncmd
> alias       error       menu       retain     undelete
> alternates  eval        merge      rmfolder   undigest
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
