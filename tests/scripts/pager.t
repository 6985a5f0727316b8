# The variable pager set to a program: the text goes through it.
$ set pager='sed s/^/piped:/'
$ help unalias
> piped:Usage: unalias name ...
> piped:       unalias *
> piped:
> piped:Removes each address alias; "*" removes them all.
> piped:
> piped:See also: alias.
# A program that cannot start is reported, and the text comes on the
# console instead.
$ set pager=/nonexistent/pager
$ help unalias
> /nonexistent/pager: No such file or directory.
> Usage: unalias name ...
>        unalias *
>
> Removes each address alias; "*" removes them all.
>
> See also: alias.
# A program that stops reading early ends nothing of ours; the next
# command runs.
$ set pager='head -n 1'
$ help set
> Usage: set
$ calc 6*7
> 42
# The variable listing goes through the pager too.
$ unset pager
$ set pager='grep ^pager'
$ set
> pager     	grep ^pager
# The history listing never goes to the pager program.
$ unset pager
$ set history=5 pager='sed s/^/piped:/'
$ history 2
>   12  set history=5 pager='sed s/^/piped:/'
>   13  history 2
