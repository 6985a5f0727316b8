# Long lists run one command after another, in time linear in the line:
# 100,000 empty commands, then 100,000 unknown ones; the program goes on.
$*100000 ;
$*100000 a;
>*100000 a: unknown command
$ ?
> ?           arith     enable    my_hdr    sound     uncmd     version
> about       calc      expand    readonly  source    unignore
> alias       cmd       help      retain    un_hdr    unretain
> alternates  disable   ignore    set       unalias   unset
> Type "? command" for the help of one command.
? 0
