# Long lists run one command after another, in time linear in the line:
# 100,000 empty commands, then 100,000 unknown ones; the program goes on.
$*100000 ;
$*100000 a;
>*100000 a: unknown command
$ calc 1
> 1
? 0
