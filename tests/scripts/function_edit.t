# function -e writes the definition to a file, runs the editor on it and
# reads it back; a name not defined yet starts from an empty body.
& -n! -F edit.rc
< edit.rc
| function f() { 'calc 1' }
| set editor="sed -i 's/calc 1/calc 5/'"
| function -e f
| f
| set editor='sed -i "$i calc 6"'
| function -e g
| g
| set editor=false
| function -e g
| g
> 5
> 6
>~ .*: the editor could not be run
> 6
? 0
