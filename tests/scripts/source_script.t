# A sourced script: a comment after a value, lines joined by a backslash,
# tests of numbers, files and patterns, and a block left open at the end.
< forms.rc
| set a=1 # a remark
| set long="one \
| two"
| if 10 > 9
| calc 1
| else
| calc 2
| endif
| if -e {home}/forms.rc
| calc 3
| endif
| if ! -e {home}/nosuch/file
| calc 4
| endif
| if abc =~ a*c
| calc 5
| endif
| if abd =~ a*c
| calc 6
| endif
| if redirect
| calc 7
| endif
| if 1
| calc 8
$ source forms.rc
> 1
> 3
> 4
> 5
> 7
> 8
> forms.rc: endif missing at the end of the script
$ set
> a     	1
> alwaysignore     	include
> asksub
> cmd_help     	{lib}/command.hlp
> crt     	24
> cwd     	{home}
> folder     	~/Mail
> folder_type     	standard
> function_help
> home     	{home}
> in_reply_to
> long     	one  two
> mbox     	~/mbox
> pager     	internal
> realname     	Test User
> screen     	18
> summary_fmt     	%22n %M %-2N %T (%l) %.23s
> toplines     	5
> user     	tester
# A script that sources itself stops at the nesting limit, with an error.
< self.rc
| calc 1
| source self.rc
$ source self.rc
>*32 1
> self.rc: scripts nested more than 32 deep; not read
$ calc 2
> 2
? 0
