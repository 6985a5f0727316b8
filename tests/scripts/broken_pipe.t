# "?" refuses to stand in a pipe: the listing, then the broken pipe, and the
# line's status is the failing one.
$ ? | ?
> :a        :s          calc      expand     ignore     shift       uninterpose
> :d        :u          cmd       filter     interpose  sound       unretain
> :f        :v          disable   folder     match      source      unset
> :h        ?           each      foreach    my_hdr     un_hdr      version
> :m        about       echo      function   quit       unalias     while
> :n        alias       enable    functions  readonly   uncmd       z
> :o        alternates  error     headers    retain     unfilter    z+
> :p        arith       eval      help       saveopts   unfunction  z-
> :r        ask         exit      history    set        unignore
> Type "? command" for the help of one command.
> broken pipe: the command before "|" failed
? 1
