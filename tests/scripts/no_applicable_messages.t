# A message list that matches nothing says so, with a failing status, and
# names after a list match authors whatever their case, as from does:
# "print ann" shows Ann's message, a name nobody has shows nothing.  pick
# matches names (-f, -t) and subjects (-s) case-blind too; other patterns keep their case
# unless -i.
< box
| From ann@example.com Mon Jan  1 09:00:00 2024
| From: Ann Smith <ann@example.com>
| To: Bob <bob@example.com>
| Subject: lunch
| Date: Mon, 01 Jan 2024 09:00:00 +0000
|
| At noon?
|
| From cat@example.com Tue Jan  2 09:00:00 2024
| From: Cat Jones <cat@example.com>
| To: Ann <ann@example.com>
| Subject: Re: lunch
| Date: Tue, 02 Jan 2024 09:00:00 +0000
|
| Yes.
& -n -r -f box
$ print nosuchperson
> No applicable messages
$ calc $status
> -1
$ type ANN
> Message 1 (8 lines)
> From ann@example.com Mon Jan  1 09:00:00 2024
> From: Ann Smith <ann@example.com>
> To: Bob <bob@example.com>
> Subject: lunch
> Date: Mon, 01 Jan 2024 09:00:00 +0000
>
> At noon?
>
$ from abc
> No applicable messages
$ calc $status
> -1
$ from SMITH
>    1     Ann Smith              Jan  1  9:00am (8) lunch
$ print 2 ann
> No applicable messages
$ calc $status
> -1
$ pick -f xavier
> Searching for all messages matching "xavier" in the author, ignoring case
> No applicable messages
$ calc $status
> -1
$ pick -t ANN
> Searching for all messages matching "ANN" in the recipients, ignoring case
>    2  N  Cat Jones              Jan  2  9:00am (7) Re: lunch
$ pick -s LUNCH
> Searching for all messages matching "LUNCH" in the subject, ignoring case
>    1     Ann Smith              Jan  1  9:00am (8) lunch
>    2  N  Cat Jones              Jan  2  9:00am (7) Re: lunch
$ pick -s dinner
> Searching for all messages matching "dinner" in the subject, ignoring case
> No applicable messages
$ pick -s -i LUNCH
> Searching for all messages matching "LUNCH" in the subject, ignoring case
>    1     Ann Smith              Jan  1  9:00am (8) lunch
>    2  N  Cat Jones              Jan  2  9:00am (7) Re: lunch
