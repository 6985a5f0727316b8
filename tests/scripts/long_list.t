# Long lists run one command after another, in time linear in the line:
# 100,000 empty commands, then 100,000 unknown ones; the program goes on.
$*100000 ;
$*100000 a;
>*100000 a: unknown command
$ ?
> ?           arith     enable    my_hdr    sound     unignore
> about       calc      expand    readonly  un_hdr    unretain
> alias       cmd       help      retain    unalias   unset
> alternates  disable   ignore    set       uncmd     while
> Type "? command" for the help of one command.
? 0
