# With connected set and no POP server named, nothing is fetched and no
# login is tried: the user is told which variable names the server, once
# (the shared profile keeps that it was said; pop_no_server_told.t is the
# session after).
< orvex.rc
| set connected
& -e "calc 1"
> POP: no mail is fetched while no server is named: set the variable mailhost (or MAILHOST in the environment) to host or host:port.  This is said once.
> 1
