# With "!" after -e the command loop follows the commands.
& -n! -e 'calc 1' -e! 'calc 2'
$ calc 3
> 1
> 2
> 3
? 0
