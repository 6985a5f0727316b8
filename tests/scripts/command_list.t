# "?" lists the commands in byte order, in columns, then a hint.
$ ?
> :a        :r          arith     function   my_hdr    source       unset
> :d        :s          calc      functions  quit      un_hdr       version
> :f        :u          cmd       headers    readonly  unalias      while
> :h        :v          disable   help       retain    uncmd        z
> :m        ?           enable    history    saveopts  unfunction   z+
> :n        about       exit      ignore     set       unignore     z-
> :o        alias       expand    interpose  shift     uninterpose
> :p        alternates  folder    match      sound     unretain
> Type "? command" for the help of one command.
? 0
