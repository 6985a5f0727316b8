# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> :a        :s          calc      functions  quit      unalias      while
> :d        :u          cmd       headers    readonly  uncmd        z
> :f        :v          disable   help       retain    unfunction   z+
> :h        ?           enable    hide       saveopts  unhide       z-
> :m        about       exit      history    set       unignore
> :n        alias       expand    ignore     shift     uninterpose
> :o        alternates  flags     interpose  sound     unretain
> :p        arith       folder    match      source    unset
> :r        ask         function  my_hdr     un_hdr    version
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
