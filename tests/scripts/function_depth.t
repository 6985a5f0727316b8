# A function that calls itself without end, with recursive set: the 101st
# call at once is refused and the calls unwind; the program goes on.
& -n! -F deep.rc
< deep.rc
| set recursive
| function deep() {
|     deep
| }
| deep
| calc 5
> deep: more than 100 function calls at once
> 5
