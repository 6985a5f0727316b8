# help alone shows the overview of a first session (reading, moving,
# deleting, saving, searching, folders, quitting) and how to reach the
# rest, then its own usage.
$ help
> The commands of a first session.  A message list is a number (3), a
> range (2-5), several of them (1 4 7), "*" for every message or "$" for
> the last one; without a list a command takes the current message.
>
> Reading and moving
>   3               shows message 3, as "print 3" does
>   next, -, +      shows the next message, the one before, the one after
>   headers, z      lists the summaries a screenful at a time (z: the next)
>   from list       lists the summaries of the listed messages
> Deleting
>   delete list     deletes messages (d); undelete brings them back (u)
> Saving
>   save list file  adds messages to a folder file (s); copy leaves them
>                   unmarked, write saves their bodies only
> Searching
>   pick -s word    lists the messages whose subject holds the word;
>                   -f the author, -t the recipients, -i ignores case
>   sort d          sorts the folder by date (s subject, a author)
> Folders
>   folder file     opens another folder; folder alone says where you are
>   folders         lists the files of your folder directory
>   update          writes the changes to the folder now
> Quitting
>   quit, q         writes the changes back and ends the program
>   exit, x         ends it and leaves the folder files as they were
>
> For the rest: "?" lists every command, "? command" or "command -?" shows
> the help of one, "help -t" lists the topics of this help and "set ?name"
> explains a variable.
>
> Usage: help [-i | -c | -t] [topic ...]
>
> The words after the options, joined by single blanks, name the topic of
> the command help to show; without words it is this overview.
>
>   -t   lists the topics of the help
>   -i   asks for the help of the windows instead, when they are up
>   -c   tells the help of the windows of the topic without showing it
>
> Other options are passed over.  The file of the command help is named by
> the variable cmd_help.
