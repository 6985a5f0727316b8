# Long lists run one command after another, in time linear in the line:
# 100,000 empty commands, then 100,000 unknown ones; the program goes on.
$*100000 ;
$*100000 a;
>*100000 a: unknown command
$ ?
> ?           arith     enable    ignore    set       uncmd
> about       calc      expand    my_hdr    sound     unignore
> alias       cmd       help      readonly  un_hdr    unretain
> alternates  disable   history   retain    unalias   unset
> Type "? command" for the help of one command.
? 0
