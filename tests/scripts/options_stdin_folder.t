# A folder on standard input is not read: -f - says so plainly and ends
# with the status of a usage error, before any start-up file runs.
& -n -f - -e "calc 1"
> orvex-term: -f -: a folder on standard input is not read; name the folder's file instead
? 2
