# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> +         Read        disable    hide       previous   sort         unmark
> -         T           display    history    print      sound        unmultikey
> :a        Type        each       iconify    printenv   source       unpreserve
> :d        about       echo       ignore     priority   stop         unretain
> :f        alias       edit       interpose  pwd        stty         unset
> :h        alternates  enable     ls         quit       t            unsetenv
> :m        arith       error      mark       read       top          update
> :n        ask         eval       match      readonly   trap         uudecode
> :o        await       exit       merge      remove     type         v
> :p        bindkey     expand     msg_list   rename     un_hdr       version
> :r        calc        filter     multikey   retain     unalias      w
> :s        cd          flags      my_hdr     rmfolder   unbindkey    while
> :u        chroot      folder     next       s          uncmd        write
> :v        close       folders    open       save       undelete     z
> ?         cmd         foreach    p          saveopts   undigest     z+
> Display   co          from       page       screencmd  unfilter     z-
> P         copy        function   pick       search     unfunction
> Pinup     debug       functions  pinup      set        unhide
> Pipe      delete      headers    pipe       setenv     unignore
> Print     detach      help       preserve   shift      uninterpose
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
