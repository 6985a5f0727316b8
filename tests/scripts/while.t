# while: a condition and a body in single quotes are read afresh on each
# pass, so the loop sees what its passes did, and ends.
$ set i=0 s=0
$ while '$i < 5' 'arith i += 1 ; arith s += $i ; calc $s'
> 1
> 3
> 6
> 10
> 15
$ calc $i
> 5
# A false condition runs nothing.
$ while '$i < 5' 'calc 999'
$ calc $status
> 0
# A failing body ends the loop: the status is 1.
$ while '$i == 5 && !$?stop' 'calc $i ; arith i /= 0'
> 5
> arith: division by zero
$ calc $status
> 1
# The side of && that is not taken reads no variable.
$ while '$?nosuch && $nosuch' 'calc 999'
$ calc $status
> 0
# A condition that cannot be evaluated: -1.
$ while '1 2' 'calc 999'
> the condition left 2 values where it should leave one
$ calc $status
> -1
$ while '$i' 'calc $i ; unset i'
> 5
> i is not set
> the condition left 0 values where it should leave one
$ while 1
> while: needs a condition and a command line
$ while 1 2 3
> while: too many arguments
? 1
