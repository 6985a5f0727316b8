# A folder named with -f that cannot be read ends the start with 1; the
# commands that would have worked on it do not run.
& -n -f {home}/nosuch -e "calc 1"
> cannot read {home}/nosuch: No such file or directory.
? 1
