# The session after the one that said no POP server is named (the profile
# says it was told): a start with connected set and still no server says
# nothing of POP.
< orvex.rc
| set connected
< .config/orvex.ini
| [POP]
| NoServerHint=1
& -e "calc 1"
> 1
