# -n leaves the user's start-up file out and still reads system.rc.
@ library
<+ lib/system.rc
| calc 2
< orvex.rc
| calc 3
& -L {home}/lib -n -e 'calc 4'
> 2
> 4
? 0
