# PAGER in the environment names the pager program: the start-up file
# leaves the variable pager unset, so that it reads the environment.
= PAGER=sed s/^/paged:/
$ echo $pager
> sed s/^/paged:/
