# -n! with -I: the settings are those of the -I file alone, nothing of
# system.rc or the user's file.
@ library
<+ lib/system.rc
| set from_system
< orvex.rc
| set from_user
< my.rc
| set from_init=yes
& -L {home}/lib -n! -I my.rc -e set
> cmd_help     	{home}/lib/command.hlp
> crt     	24
> cwd     	{home}
> folder     	~/Mail
> folder_type     	standard
> from_init     	yes
> function_help
> home     	{home}
> mbox     	~/mbox
> realname     	Test User
> screen     	18
> summary_fmt     	%22n %M %-2N %T (%l) %.23s
> toplines     	5
> user     	tester
? 0
