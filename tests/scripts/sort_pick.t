# sort and pick as a user types them, over four messages: the orders, the
# lines that say what is searched for, quiet, a pipe into another command,
# and refusals.
= TZ=UTC
< box
| From zed@example.com Mon Dec 25 10:00:00 1995
| From: zed@example.com
| Subject: Re: meeting today
| Date: Mon, 25 Dec 1995 10:00:00 +0000
| Message-ID: <2@x>
| In-Reply-To: <1@x>
|
| urgent stuff
|
| From amy@example.com Mon Dec 25 10:05:00 1995
| From: amy@example.com
| Subject: Meeting today
| Date: Mon, 25 Dec 1995 10:05:00 +0000
| Message-ID: <1@x>
| X-Mailer: mailer 1.0
|
| hello world
|
| From bob@example.com Sun Dec 24 10:05:00 1995
| From: bob@example.com
| Subject: report
| Date: Sun, 24 Dec 1995 10:05:00 +0000
| Message-ID: <3@x>
|
| Urgent report
|
| From amy@example.com Tue Jan  2 08:00:00 1996
| From: amy@example.com
| Subject: (Fwd) budget
| Date: Tue, 2 Jan 1996 08:00:00 +0000
| Message-ID: <4@x>
| Priority: A
|
| Re: the budget
|
& -n -f {home}/box
$ sort -d
$ headers
>    1  N  bob@example.com        Dec 24 10:05am (8) report
>    2  N  zed@example.com        Dec 25 10:00am (9) Re: meeting today
>    3  N  amy@example.com        Dec 25 10:05am (9) Meeting today
>    4 AN  amy@example.com        Jan  2  8:00am (9) (Fwd) budget
$ sort -td
$ headers
>    1  N  bob@example.com        Dec 24 10:05am (8) report
>    2  N  amy@example.com        Dec 25 10:05am (9) Meeting today
>    3  N  zed@example.com        Dec 25 10:00am (9) Re: meeting today
>    4 AN  amy@example.com        Jan  2  8:00am (9) (Fwd) budget
$ sort r d
$ headers
>    1 AN  amy@example.com        Jan  2  8:00am (9) (Fwd) budget
>    2  N  amy@example.com        Dec 25 10:05am (9) Meeting today
>    3  N  zed@example.com        Dec 25 10:00am (9) Re: meeting today
>    4  N  bob@example.com        Dec 24 10:05am (8) report
$ sort a s
$ headers
>    1  N  amy@example.com        Dec 25 10:05am (9) Meeting today
>    2 AN  amy@example.com        Jan  2  8:00am (9) (Fwd) budget
>    3  N  bob@example.com        Dec 24 10:05am (8) report
>    4  N  zed@example.com        Dec 25 10:00am (9) Re: meeting today
$ pick -s meeting
> Searching for all messages matching "meeting" in the subject, ignoring case
>    1  N  amy@example.com        Dec 25 10:05am (9) Meeting today
>    4  N  zed@example.com        Dec 25 10:00am (9) Re: meeting today
$ pick -i urgent
> Searching for all messages matching "urgent", ignoring case
>    3  N  bob@example.com        Dec 24 10:05am (8) report
>    4  N  zed@example.com        Dec 25 10:00am (9) Re: meeting today
$ set quiet=pick
$ pick -d 12/25/95
>    1  N  amy@example.com        Dec 25 10:05am (9) Meeting today
>    4  N  zed@example.com        Dec 25 10:00am (9) Re: meeting today
$ unset quiet
$ pick -b 1/1/96 12/25/95
> Searching for all messages, dated between December 25, 1995 and January 1, 1996
>    1  N  amy@example.com        Dec 25 10:05am (9) Meeting today
>    4  N  zed@example.com        Dec 25 10:00am (9) Re: meeting today
$ pick -p A
> Searching for the messages of the priorities given
>    2 AN  amy@example.com        Jan  2  8:00am (9) (Fwd) budget
$ pick -n ^Re:
> Searching for all messages matching "^Re:"
>    2 AN  amy@example.com        Jan  2  8:00am (9) (Fwd) budget
$ pick -h x-mailer | delete
$ headers
>    2 AN  amy@example.com        Jan  2  8:00am (9) (Fwd) budget
>    3  N  bob@example.com        Dec 24 10:05am (8) report
>    4  N  zed@example.com        Dec 25 10:00am (9) Re: meeting today
$ pick -x -s report
> Searching for all messages not matching "report" in the subject, ignoring case
>    1  *  amy@example.com        Dec 25 10:05am (9) Meeting today
>    2 AN  amy@example.com        Jan  2  8:00am (9) (Fwd) budget
>    4  N  zed@example.com        Dec 25 10:00am (9) Re: meeting today
$ sort x
> sort: "x" is no sort key or option
> Usage: sort [-][keys and options] [message list]
$ calc $status
> -1
$ pick -x +3 report
> pick: -x cannot be given with a count of messages
$ sort d 1,3
> sort: message 3 does not follow the one before it; only a run of messages can be sorted
# The end of the input quits: the changed folder is written back.
> Updating box: 3 messages kept
? 1
