# An option of a feature this build does not have says so instead of being
# taken in silence, and ends the start as a usage error does.
& -n -subject hello -e "calc 1"
> orvex-term: -subject: composing and sending mail is not built yet
? 2
