# set: several assignments on one line, the listing in name order among
# the variables the defaults of the library file set.
$ set b=2 a "c=x y"
$ set
> a
> alwaysignore     	include
> asksub
> b     	2
> c     	x y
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
# Words are added to and removed from a list; a plain value grows.
$ set verify += mkdir
$ set verify += Quit
$ set verify += quit
$ set verify -= mkdir
$ set a += x
$ set a += yz
# A permanent variable unset goes back to its default; numbers are kept as
# given, the engine takes what it can.
$ set crt=100 toplines
$ unset crt a b c
$ set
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
> mbox     	~/mbox
> pager     	internal
> realname     	Test User
> screen     	18
> summary_fmt     	%22n %M %-2N %T (%l) %.23s
> toplines
> user     	tester
> verify     	Quit
# A folder type that is none keeps the one in force.
$ set folder_type=mbox
> mbox: not a folder type (standard or delimited)
$ set folder_type=delimited folder_type=mbox
> mbox: not a folder type (standard or delimited)
$ set folder_type=Standard
? 0
