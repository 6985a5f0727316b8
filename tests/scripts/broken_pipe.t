# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
<<<<<<< HEAD
> :a        :r          arith     folder     match     sound        unretain
> :d        :s          ask       function   my_hdr    source       unset
> :f        :u          calc      functions  quit      un_hdr       version
> :h        :v          cmd       headers    readonly  unalias      while
> :m        ?           disable   help       retain    uncmd        z
> :n        about       enable    history    saveopts  unfunction   z+
> :o        alias       exit      ignore     set       unignore     z-
> :p        alternates  expand    interpose  shift     uninterpose
=======
> ?           calc      flags      history    readonly  source      unignore
> about       cmd       folder     ignore     retain    un_hdr      uninterpose
> alias       disable   function   interpose  saveopts  unalias     unretain
> alternates  enable    functions  match      set       uncmd       unset
> arith       exit      help       my_hdr     shift     unfunction  version
> ask         expand    hide       quit       sound     unhide      while
>>>>>>> writeback
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
