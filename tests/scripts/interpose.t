# Interposers: one before calc that thwarts it (calc in it runs unhindered),
# one after set, which sees the command word, listings and removal.
& -n! -F hooks.rc
< hooks.rc
| function veto() {
|     calc 77
|     thwart 5
| }
| function seen() {
|     calc 1000 + $#
| }
| interpose -before calc veto
| calc 1 + 1
| set st=$status
| interpose
| uninterpose -before calc *
| interpose -after set seen
| set foo=1
| calc $st
| interpose -before while seen
| interpose
> 77
> interpose -before calc veto
> 1001
> 5
> interpose: while cannot be interposed
> interpose -after set seen
