# undigest splits a digest into the digest's own header and preamble, the
# messages it holds and the trailer after the last separator.  The inner
# messages are those formail -ds finds (their headers, and their bodies up
# to the separator that formail leaves in them).  A separator not followed
# by a message header stays text.
< digest
| From list@example.org Mon Jan  1 09:00:00 2024
| From: list@example.org
| Subject: Tech Digest V1 #3
| Date: Mon, 01 Jan 2024 09:00:00 +0000
|
| Today's topics:
|   one, two, three
|
| ------------------------------
|
| From: ann@example.com
| Date: Tue, 02 Jan 2024 10:00:00 +0000
| Subject: one
|
| first body
| From the text of ann
|
| ------------------------------
|
| From: Bob <bob@example.com>
| Date: Wed, 03 Jan 2024 11:00:00 +0000
| Subject: two
|
| second body
| ------------------------------
|
| From: carol@example.com
| Subject: three
|
| third body
|
| ------------------------------
|
| End of Tech Digest
|
| From eve@example.com Tue Jan  2 09:00:00 2024
| Subject: Re: ../.profile
|
| not a digest
< Tech
| already here
< same.py
| import mailbox, subprocess
| def inner(path, skip):
|     box = mailbox.mbox(path)
|     out = []
|     for k in list(box.keys())[skip:skip + 3]:
|         m = box.get_message(k)
|         body = m.get_payload().split("\n------------------------------")[0]
|         out.append((m.items(), body.rstrip("\n").replace("\n>From ", "\nFrom ")))
|     return out
| formail = subprocess.run(["formail", "-ds"], stdin=open("digest", "rb"),
|                          capture_output=True, check=True).stdout
| open("formail.out", "wb").write(formail)
| ours = inner("out", 1)
| print(len(mailbox.mbox("out")), ours == inner("formail.out", 1), ours[2][1])
& -n -f {home}/digest
$ undigest 1 out
> Splitting message 1
> 5 messages written to out
$ set unix
$ env python3 same.py
> 5 True third body
# Without a file the name comes from the subject: never a file that is
# there already, never a dot file, never outside the directory.
$ undigest 1
> Splitting message 1
>~ 5 messages written to \./Tech\.\w{6}
$ undigest 2
> Splitting message 2
>~ 1 messages written to \./digest\w{6}
$ env cat Tech
> already here
# The trailer becomes a message of the digest's sender and subject.
$ folder out
$ from *
>~ .*list@example.org.*Tech Digest V1 #3
>~ .*ann@example.com.* one
>~ .*Bob.* two
>~ .*carol@example.com.* three
>~ .*list@example.org.*Tech Digest V1 #3
