# Without a server to send to, the error names the variable that names one.
< orvex.rc
| set connected
& -s hello bob@example.org
$ the body
> Error sending mail: no SMTP server specified (set SMTPHOST to host or host:port)
>~ .*not sent.*
>~ .*not sent.*
>~ .*dead\.ltr.*
? 1
