# A message given on the command line is composed from the input without a
# question.  When no transport takes it the program says so and its status
# is a failure, never "No mail" and success, and the text is kept as a dead
# letter.
= MAIL={home}/nomail
& -n! -s hello bob@example.org
$ the body
$ ~x is body text here, not an escape
>~ not connected and no queue folder.*
>~ Message not sent.*
> The message was not sent.
> The unsent message was saved in {home}/dead.ltr.
? 1
