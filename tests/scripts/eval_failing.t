# The program ends with 1 when the last of the -e commands failed.
& -n! -e 'calc 1' -e 'calc 1/0'
> 1
> calc: division by zero
> 0
? 1
