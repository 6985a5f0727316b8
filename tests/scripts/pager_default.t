# Without PAGER in the environment the shipped start-up file chooses the
# built-in pager; a user's own setting still wins.
$ echo $pager
> internal
$ set pager=NONE
$ echo $pager
> NONE
