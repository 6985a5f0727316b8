# system.rc runs privileged: disable works there and an administrator's
# variable can be set.  Afterwards neither works, in the user's start-up
# file or typed.
@ library
<+ lib/variable
| --
| sitewide
| tty, string, admin
| none
| Site setting
| Set by the site only.
| %%
<+ lib/system.rc
| set sitewide=corp
| disable version
< orvex.rc
| set warning
| set sitewide=mine
| enable version
& -L {home}/lib
> sitewide: this variable cannot be changed
> enable: this command has been disabled
> The folder was loaded with warnings set; it is read-only now.
$ set sitewide=typed
> sitewide: this variable cannot be changed
$ version
> version: this command has been disabled
$ disable calc
> disable: this command has been disabled
$ calc 6*7
> 42
$ set
> alwaysignore     	include
> asksub
> cmd_help     	{home}/lib/command.hlp
> crt     	24
> cwd     	{home}
> folder     	~/Mail
> folder_type     	standard
> function_help
> home     	{home}
> in_reply_to
> mbox     	~/mbox
> pager     	internal
> realname     	Test User
> screen     	18
> sitewide     	corp
> summary_fmt     	%22n %M %-2N %T (%l) %.23s
> toplines     	5
> user     	tester
> warning
? 0
