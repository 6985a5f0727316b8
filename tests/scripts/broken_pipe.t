# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> ?           disable   expand     ignore     saveopts  uncmd        version
> about       each      filter     interpose  set       unfilter     while
> alias       echo      foreach    match      shift     unfunction
> alternates  enable    function   my_hdr     sound     unignore
> arith       error     functions  quit       source    uninterpose
> calc        eval      help       readonly   un_hdr    unretain
> cmd         exit      history    retain     unalias   unset
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
