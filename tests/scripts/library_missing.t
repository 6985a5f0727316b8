# A library directory given with -L must exist: the program says so and
# ends with 1, whatever OVLIB says.
= OVLIB=/nonexistent
& -L /nonexistent -e 'calc 1'
> orvex-term: no library directory /nonexistent
? 1
