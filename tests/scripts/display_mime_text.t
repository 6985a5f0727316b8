# A MIME message whose body is one text part shows its body whole, as a
# plain message does.
< box.mbox
| From ann@example.com Mon Jan  1 09:00:00 2024
| From: ann@example.com
| Subject: one
| MIME-Version: 1.0
| Content-Type: text/plain; charset=utf-8
| Content-Transfer-Encoding: 7bit
|
| First line of the body.
| Second line.
& -n -f box.mbox
$ 1
> Message 1 (9 lines)
> From ann@example.com Mon Jan  1 09:00:00 2024
> From: ann@example.com
> Subject: one
>
> First line of the body.
> Second line.
> Updating box.mbox: 1 message kept
