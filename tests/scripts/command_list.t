# "?" lists the commands in byte order, in columns, then a hint; the
# synonyms of display and search (pick) stand beside them.
$ ?
> +         Read        detach     help       pipe       set         unhide
> -         T           disable    hide       preserve   setenv      unignore
> :a        Type        display    history    previous   shift       uninterpose
> :d        about       each       iconify    print      sort        unmark
> :f        alias       echo       ignore     printenv   sound       unmultikey
> :h        alternates  edit       interpose  priority   source      unpreserve
> :m        arith       enable     jobs       pwd        stop        unretain
> :n        ask         error      ls         quit       stty        unset
> :o        await       eval       mark       read       t           unsetenv
> :p        bindkey     exit       match      readonly   top         update
> :r        calc        expand     merge      remove     trap        uudecode
> :s        cd          filter     msg_list   rename     type        v
> :u        chroot      flags      multikey   resume     un_hdr      version
> :v        close       folder     my_hdr     retain     unalias     w
> ?         cmd         folders    next       rmfolder   unbindkey   while
> Display   co          foreach    open       s          uncmd       write
> P         compcmd     from       p          save       undelete    z
> Pinup     copy        function   page       saveopts   undigest    z+
> Pipe      debug       functions  pick       screencmd  unfilter    z-
> Print     delete      headers    pinup      search     unfunction
> Type "? command" for the help of one command.
? 0
