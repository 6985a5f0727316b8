# "?" lists the commands in byte order, in columns, then a hint; the
# synonyms of display and search (pick) stand beside them.
$ ?
> +         Read        detach     help       preserve   sort        uninterpose
> -         T           disable    hide       previous   sound       unmark
> :a        Type        display    history    print      source      unmultikey
> :d        about       each       iconify    printenv   stop        unpreserve
> :f        alias       echo       ignore     priority   stty        unretain
> :h        alternates  enable     interpose  pwd        t           unset
> :m        arith       error      ls         quit       top         unsetenv
> :n        ask         eval       mark       read       trap        update
> :o        await       exit       match      readonly   type        uudecode
> :p        bindkey     expand     merge      rename     un_hdr      version
> :r        calc        filter     msg_list   retain     unalias     w
> :s        cd          flags      multikey   s          unbindkey   while
> :u        chroot      folder     my_hdr     save       uncmd       write
> :v        close       folders    next       saveopts   undelete    z
> ?         cmd         foreach    open       screencmd  undigest    z+
> Display   co          from       p          search     unfilter    z-
> P         copy        function   page       set        unfunction
> Pinup     debug       functions  pick       setenv     unhide
> Print     delete      headers    pinup      shift      unignore
> Type "? command" for the help of one command.
? 0
