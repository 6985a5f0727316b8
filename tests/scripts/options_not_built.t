# The sending options are taken now that sending is built: without
# recipients nothing is sent and the start goes on to the commands.
& -n -subject hello -e "calc 1"
> 1
