# saveopts writes what changed since system.rc, an unset line for what was
# removed, and the file read back sets the same values again: sysvar
# stays unset, foo and spaced are back as they were.
@ library
<+ lib/system.rc
| set sysvar=5
| set other=1
& -L {home}/lib -n
$ set foo=41
$ set spaced='a b;c'
$ unset sysvar
$ saveopts -f out.rc
> options saved in out.rc
$ unset foo spaced
$ set sysvar=5
$ source out.rc
$ calc $foo + 1
> 42
$ set
> alwaysignore     	include
> asksub
> cmd_help     	{home}/lib/command.hlp
> crt     	24
> cwd     	{home}
> folder     	~/Mail
> folder_type     	standard
> foo     	41
> function_help
> home     	{home}
> in_reply_to
> mbox     	~/mbox
> other     	1
> pager     	internal
> realname     	Test User
> screen     	18
> spaced     	a b;c
> summary_fmt     	%22n %M %-2N %T (%l) %.23s
> toplines     	5
> user     	tester
