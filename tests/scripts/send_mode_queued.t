# Offline with a queue folder, the message given on the command line is
# queued without a question, and the status is success.
= MAIL={home}/nomail
& -s hello -c carol@example.org bob@example.org
< orvex.rc
| set mail_queue=~/queue
$ first line of the body
$ ~s is text here
