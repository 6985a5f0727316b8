# -e runs its commands as a script after the start-up files and ends the
# program; standard input is not read.  Every long form is -e.
& -n! -e 'calc 1+2' -eval 'calc 2*3' -evaluate 'if 1' -command 'calc 4 # four' -execute endif
$ calc 9
> 3
> 6
> 4
? 0
