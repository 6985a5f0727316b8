# sort says in its help when the new order reaches the folder file, and
# so it does: a folder closed without writing comes back in its old
# order, one written back by update in the new one (the message that was
# last gets the empty line that goes before the next separator).
< box
| From a@example.com Mon Jan  1 09:00:00 2024
| From: b@example.com
| Subject: zeta
|
| x
|
| From a@example.com Mon Jan  1 09:00:00 2024
| From: a@example.com
| Subject: alpha
|
| y
& -n -f box
$ sort -?
> Usage: sort [-][keys and options] [message list]
>
> Sorts the messages of the current folder, or of the run of consecutive
> messages a message list names, by a chain of keys, each letter one key:
> S status (the default: deleted messages last, old ones after new ones,
> unread, preserved, replied, saved, printed and forwarded messages first,
> then by priority), d date (with date_received set, the date of arrival),
> R the whole subject, s the subject without its "Re:" and "(Fwd)"
> prefixes, a the author (the summary format author_fmt, else the address
> a reply goes to), h the summary format sort_fmt (else summary_fmt), l the
> length, p the priority.  r (or a word "-") reverses the key after it;
> where a key finds two messages equal, the next one decides.  Option
> letters: i ignores case, t threads replies (as does the variable
> thread_dates): a reply dated within 15 minutes of the message it answers
> sorts after it.  A word that begins with "-" is read from its second
> letter, so "sort -d" is "sort d".  Examples: "sort r d" puts the newest
> message first, "sort -td" sorts by date with threads, "sort a s" by
> author, then subject.  Stopping a sort leaves the messages as they were.
> The new order is that of the folder file too once the folder is written
> back: by update, when the folder is left, or at quit.
$ sort R
$ close -n box
$ folder box
$ headers
>    1  N  b@example.com          Jan  1  9:00am (6) zeta
>    2  N  a@example.com          Jan  1  9:00am (5) alpha
$ sort R
$ update
> Updating box: 2 messages kept
$ close box
$ folder box
$ headers
>    1  N  a@example.com          Jan  1  9:00am (6) alpha
>    2  N  b@example.com          Jan  1  9:00am (6) zeta
