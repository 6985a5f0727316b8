# Variable references in command lines.  A command after ";" is expanded
# only when its turn comes, so it sees what the commands before it did.
$ set x=1 ; calc $x + 1
> 2
$ set x=5 ; calc $x * 2 ; set x=7 ; calc $x * 2
> 10
> 14
# A reference to an unset variable is reported and runs nothing of its
# part; the parts before it have run.
$ calc $nosuch
> nosuch is not set
$ calc 1 ; calc $nosuch ; calc 3
> 1
> nosuch is not set
$ calc $status
> -1
# Tests, braces, single quotes and modifiers.
$ calc $?x + $?nosuch + ${x}0
> 71
$ calc '$x' + 1
> calc: "$" after the end of the expression
> 0
$ set l="a, b, c" n="one two three"
$ calc $?l:(b) * 10 + $?l:(d) ; calc 1$n:2
> 10
> calc: "t" after the end of the expression
> 1
$ calc $x:q
> unknown modifier ":q" in a variable reference
$ calc $1x
> $1x: malformed variable reference
# A value's blanks part words unless the reference stands in double quotes;
# its separators and quotes are text (here the words "b" and "'s'" become
# variables of their own).
$ set y="a b" v="p;q|r 's'"
$ set z="$y" w=$y u=$v
$ set
> 's'
> alwaysignore     	include
> asksub
> b
> cmd_help     	{lib}/command.hlp
> crt     	24
> cwd     	{home}
> folder     	~/Mail
> folder_type     	standard
> function_help
> home     	{home}
> in_reply_to
> l     	a, b, c
> mbox     	~/mbox
> n     	one two three
> pager     	internal
> realname     	Test User
> screen     	18
> summary_fmt     	%22n %M %-2N %T (%l) %.23s
> toplines     	5
> u     	p;q|r
> user     	tester
> v     	p;q|r 's'
> w     	a
> x     	7
> y     	a b
> z     	a b
