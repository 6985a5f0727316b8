# A variable the program keeps cannot be set; with warning set the refusal
# is reported.  The names before it are set, those after it are not, and
# the line fails.
$ set a=1 cwd=/x b=2
$ set warning
$ set c=1 status=0 d=2
> status: this variable cannot be changed
$ set
> a     	1
> alwaysignore     	include
> asksub
> c     	1
> cmd_help     	{lib}/command.hlp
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
> summary_fmt     	%22n %M %-2N %T (%l) %.23s
> toplines     	5
> user     	tester
> warning
# readonly makes a described variable read-only.
$ readonly folder nosuch
> readonly: nosuch is not a known variable
$ unset folder
> folder: this variable cannot be changed
# The program ends with the failure of its last command.
$ set folder=/x
> folder: this variable cannot be changed
? 1
