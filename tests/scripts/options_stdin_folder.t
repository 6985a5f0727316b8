# A folder on standard input: -f - reads the mailbox piped in, and the
# commands work on it.
& -f - -n! -e "from *" -e "calc $?thisfolder"
$ From ann@example.com Mon Jan  1 09:00:00 2024
$ From: ann@example.com
$ Subject: piped in
$
$ Body.
>    1  N  ann@example.com        Jan  1  9:00am (5) piped in
> 1
? 0
