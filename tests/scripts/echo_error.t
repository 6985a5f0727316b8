# echo prints its words joined by blanks; with no words an empty line.
$ echo hello   world
> hello world
$ echo
>
# -n leaves the line end off; a word with a letter that is no option ends
# the options, and the text follows it.
$ echo -n abc
$ echo -nonl def
$ echo
> abcdef
$ echo -nx ghi
$ echo -nonewline
$ echo
> ghi
# Words that are no options begin the text: "--", "-" alone, a number, a
# word whose first letter is no option letter.
$ echo -- -n x
> -n x
$ echo - -5 -zed
> - -5 -zed
# -d and -u show the text as a message (status 0); error shows its text
# and fails.
$ echo -dialog note ; calc $status
> note
> 0
$ echo -u urgent ; calc $status
> urgent
> 0
$ error bad thing ; calc $status
> bad thing
> -1
# A message shown while printed text has left its line open begins a line
# of its own, and the text after it too.
$ echo -n partial ; error bad thing ; echo next
> partial
> bad thing
> next
$ echo -n partial ; echo -u urgent
> partial
> urgent
# -h and -p together are refused.
$ echo -h -p x ; calc $status
> -h and -p cannot be given together
> -1
# -h expands a summary format for the current message (the mailbox holds
# one).
$ echo -h %s ; calc $status
> welcome
> 0
# A prompt format: "\n" and "\t" read as a line end and a tab, which
# reaches the next multiple of 8 columns; %f names the current folder (the
# system mailbox of the start).
$ echo -p a\tb\nc
> a       b
> c
$ echo -p %f ; calc $status
> system mailbox
> 0
# -f appends to a file: the status is the level count, one less for error.
$ echo -f out.txt calc 1
$ echo -n -f out.txt calc 2 ; calc $status
> 0
$ error -d -f out.txt 0 ; calc $status
> 0
$ error -file out.txt calc 3 ; calc $status
> -1
$ echo -u -f out.txt calc 4 ; calc $status
> 2
$ source out.txt
> 1
> 20
> 3
> 4
# A file that cannot be written fails with the reason.
$ echo -f nosuchdir/out.txt x ; calc $status
>~ echo: .*No such file or directory.*
> -1
$ echo -f ; calc $status
> echo: -f needs the name of a file
> -1
# A text longer than one piece of output comes out whole.
$ set s = '' i = 0
$ while '$i < 500' 'set s = "${s}0123456789" ; arith i += 1'
$ echo $s $s
>~ (0123456789){500} (0123456789){500}
