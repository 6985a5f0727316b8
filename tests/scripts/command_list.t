# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> ?           disable   expand     ignore     saveopts  uncmd        version
> about       each      filter     interpose  set       unfilter     while
> alias       echo      foreach    match      shift     unfunction
> alternates  enable    function   my_hdr     sound     unignore
> arith       error     functions  quit       source    uninterpose
> calc        eval      help       readonly   un_hdr    unretain
> cmd         exit      history    retain     unalias   unset
> Type "? command" for the help of one command.
? 0
