# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> :a        :r          arith     folder     match     sound        unretain
> :d        :s          ask       function   my_hdr    source       unset
> :f        :u          calc      functions  quit      un_hdr       version
> :h        :v          cmd       headers    readonly  unalias      while
> :m        ?           disable   help       retain    uncmd        z
> :n        about       enable    history    saveopts  unfunction   z+
> :o        alias       exit      ignore     set       unignore     z-
> :p        alternates  expand    interpose  shift     uninterpose
> Type "? command" for the help of one command.
? 0
