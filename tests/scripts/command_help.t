# The help of a command comes from the library's command help: "command -?"
# and "? command" show its topic, and a synonym finds the same topic.
$ unalias -?
> Usage: unalias name ...
>        unalias *
>
> Removes each address alias; "*" removes them all.
>
> See also: alias.
$ ? xit
> Usage: exit [-f]
>
> Ends the program without updating the folders: changes of status made to
> them are left unsaved, and the folder files stay as they were.  Messages
> that only a folder's temporary copy holds (merged, undigested or edited
> ones) are kept in a new file "<name>.kept" of the folder directory, and you
> are told its name.  The exit hooks run.
>
> Inside a script, "exit [status]" ends the script, not the program.
>
> See also: quit.
# help shows its topic to a script as well.
$ help unalias
> Usage: unalias name ...
>        unalias *
>
> Removes each address alias; "*" removes them all.
>
> See also: alias.
$ nosuch -?
> nosuch: unknown command
# A file named by cmd_help takes the place of the library's.
$ set cmd_help=./none.hlp
$ unalias -?
> cannot read the help file ./none.hlp: No such file or directory.
? 1
