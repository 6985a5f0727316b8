# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> +         T           display    iconify    print      shift        unmark
> -         Type        each       ignore     printenv   sort         unmultikey
> :a        about       echo       interpose  priority   sound        unpreserve
> :d        alias       edit       jobs       pwd        source       unretain
> :f        alternates  enable     ls         quit       stop         unset
> :h        arith       error      mail       read       stty         unsetenv
> :m        ask         eval       mark       readonly   t            update
> :n        await       exit       match      remove     top          uudecode
> :o        bindkey     expand     merge      rename     trap         v
> :p        calc        filter     msg_list   reply      type         version
> :r        cd          flags      multikey   replyall   un_hdr       w
> :s        chroot      folder     my_hdr     resume     unalias      while
> :u        close       folders    next       retain     unbindkey    write
> :v        cmd         foreach    open       rmfolder   uncmd        z
> ?         co          from       p          s          undelete     z+
> Display   compcmd     function   page       save       undigest     z-
> P         copy        functions  pick       saveopts   unfilter
> Pinup     debug       headers    pinup      screencmd  unfunction
> Pipe      delete      help       pipe       search     unhide
> Print     detach      hide       preserve   set        unignore
> Read      disable     history    previous   setenv     uninterpose
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
