# "?" lists the commands in byte order, in columns, then a hint; the
# synonyms of display and search (pick) stand beside them.
$ ?
> +         T           disable    history    preserve   set         unignore
> -         Type        display    iconify    previous   setenv      uninterpose
> :a        about       each       ignore     print      shift       unmark
> :d        alias       echo       interpose  printenv   sort        unmultikey
> :f        alternates  edit       jobs       priority   sound       unpreserve
> :h        arith       enable     ls         pwd        source      unretain
> :m        ask         error      mail       quit       stop        unset
> :n        attach      eval       mark       read       stty        unsetenv
> :o        await       exit       match      readonly   t           update
> :p        bindkey     expand     merge      remove     top         uudecode
> :r        calc        filter     msg_list   rename     trap        v
> :s        cd          flags      multikey   reply      type        version
> :u        chroot      folder     my_hdr     replyall   un_hdr      w
> :v        close       folders    next       resume     unalias     while
> ?         cmd         foreach    open       retain     unbindkey   write
> Display   co          from       opop_sync  rmfolder   uncmd       z
> P         compcmd     function   p          s          undelete    z+
> Pinup     copy        functions  page       save       undigest    z-
> Pipe      debug       headers    pick       saveopts   unfilter
> Print     delete      help       pinup      screencmd  unfunction
> Read      detach      hide       pipe       search     unhide
> Type "? command" for the help of one command.
? 0
