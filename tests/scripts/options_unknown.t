# An unknown option is reported and the usage follows; a usage error
# ends the program with 2, before any start-up file is read.
& -n -Z -e "calc 1"
> orvex-term: unknown option -Z
> usage: orvex-term [options] [address ...]
> Options:
>     -acceptFolders                        act as server for requests to open folders
>     -attach [type:]file                   attach a file of the optional type
>     -bcc "blind-carbon addresses"         specify blind-carbon recipients
>     -cc "carbon-copy addresses"           specify carbon-copy recipients
>     -debug                                activate verbose debugging output
>     -direct                               pass redirected input direct to MTA
>     -draft draft-file                     read a prepared draft of a message
>     -echo                                 disable cbreak mode tty processing
>     -eval[!] "command"                    execute the given Orvex command
>     -filter                               apply message filters on startup
>     -folder [folder]                      open the named folder on startup
>     -gui                                  start Orvex in gui (X Window) mode
>     -headers[:adfmnoprsu]                 display header summaries only
>     -help                                 print this usage message
>     -init[!] init-file                    initialize from the named file
>     -interact                             force interactive mode
>     -lib library-directory                specify Orvex library location
>     -mailbox system-mailbox               specify system mailbox location
>     -offerFolders                         request that another Orvex open my folders
>     -nofilter                             do not apply message filters
>     -noheaders                            do not display header summaries
>     -noinit[!]                            do not read initialization files
>     -picky                                do not supply From: or Date: to MTA
>     -readonly                             do not allow updates to the folder
>     -receive                              receive mail on stdin and filter it
>     -refuseFolders                        do not act as server for folder requests
>     -send[!]                              send immediately (with -draft)
>     -shell[!]                             run shell even if there is no mail
>     -source script-file                   read commands from the named file
>     -subject "subject-string"             specify message subject
>     -template template-name               read a template for a message
>     -timeout seconds                      time between mail checks (GUI mode)
>     -user [user]                          set user name to given user
>     -verbose                              MTA sends messages verbosely
>     -version                              print version information and exit
>
> Each option has a one-letter form as well, such as -e for -eval and -n for -noinit.
? 2
