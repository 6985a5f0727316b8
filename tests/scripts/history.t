# History references repeat and edit the lines typed before; a line that a
# reference changed is shown as it now reads, then run.
$ set history=5
$ calc 1+1
> 2
$ !!
> calc 1+1
> 2
$ !ca:s/1/3/
> calc 3+1
> 4
$ calc 10 - !$
> calc 10 - 3+1
> 8
# ":p" only shows the line; it is remembered all the same.
$ !-2:p
> calc 3+1
$ history
>    3  calc 1+1
>    4  calc 3+1
>    5  calc 10 - 3+1
>    6  calc 3+1
>    7  history
$ !?- 3?:0-2 7
> calc 10 - 7
> 3
# A message list typed right after the command word stands apart from it.
$ history2
>    8  calc 10 - 7
>    9  history 2
$ history -rh 2
> history -rh 2
> history 2
# Only five lines are kept, and references that fail reject the line.
$ !1
> history line 1: no longer kept
$ !99
> history line 99: not there yet
$ !zz
> zz: no match
$ calc !-3:9
> bad word selection in a history reference
# A search that would backtrack without end is an error, not "no match".
$ set x=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
$ !?\(a*\)*b?
> regular expression \(a*\)*b: too complex to match
# Quoted and escaped, "!" is an ordinary character, and so it is with
# ignore_bang set; nonobang keeps a reference that fails as typed.
$ calc "5!" ; calc 6\!
> 120
> 720
$ set ignore_bang
$ calc 3!!
> 720
$ unset ignore_bang
$ set nonobang
$ calc 2!zz
> calc: "z" after the end of the expression
> 2
$ unset nonobang
$ calc 2!zz
> zz: no match
? 1
