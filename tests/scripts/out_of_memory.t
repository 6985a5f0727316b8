# A line that does not fit in memory fails with the report of ENOMEM; the
# program goes on with the next line.
@ memory 150000
$*4000000 a 
> the command line was stopped by the error "Cannot allocate memory" (command_loop)
$ calc 1
> 1
? 0
