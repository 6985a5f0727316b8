# The start-up files in their order: the -I file, system.rc, the user's
# orvex.rc in the home; then the -e commands.
@ library
<+ lib/system.rc
| calc 2
< orvex.rc
| calc 3
< my.rc
| calc 1
& -L {home}/lib -I my.rc -e 'calc 4'
> 1
> 2
> 3
> 4
? 0
