# detach lists the parts of a message, parts inside parts included, with
# their sizes once decoded; writes one or all of them into the private
# detach directory under safe names; and answers questions about a part.
< Mail/box
| From ann@example.com Mon Jan  1 09:00:00 2024
| From: ann@example.com
| Subject: pictures
| MIME-Version: 1.0
| Content-Type: multipart/mixed; boundary="out"
|
| --out
| Content-Type: multipart/alternative; boundary="in"
|
| --in
| Content-Type: text/plain; charset=iso-8859-1
| Content-Transfer-Encoding: quoted-printable
|
| Voil=E0 the pictures.
| --in
| Content-Type: text/html
|
| <p>Voil&agrave;</p>
| --in--
| --out
| Content-Type: image/gif; name="../../../cat.gif"
| Content-Transfer-Encoding: base64
| Content-Description: the cat
|
| R0lGODlhAQABAAAAACw=
| --out--
|
= LANG=C.UTF-8
& -n -r -f +box
$ set unix
$ detach -list 1
> Part  Name                         Type                         Encoding               Size  Description
>    1  -                            text/plain                   quoted-printable         19  -
>    2  -                            text/html                    -                        19  -
>    3  cat.gif                      image/gif                    base64                   14  the cat
$ detach -part 3 -info size s 1
$ detach -part 3 -info name n 1
$ echo $s $n
> 14 cat.gif
$ detach -part 3 1
> +detach.dir/cat.gif: 14 bytes
$ env sh -c 'ls -l Mail/detach.dir | cut -c1-10 | sed 1d; ls -ld Mail/detach.dir | cut -c1-10'
> -rw-------
> drwx------
# A file written before is not written over unasked (from a script no one
# is there to answer, and the question takes no line of the script).
$ detach -all 1
> +detach.dir/message1.part1.txt: 19 bytes
> +detach.dir/message1.part2.html: 19 bytes
> +detach.dir/cat.gif is there already: it is kept, and the part not written
# The text part is written decoded, in its own charset, without the line
# end that belongs to the delimiter after it.
$ env sh -c 'iconv -f iso-8859-1 -t utf-8 Mail/detach.dir/message1.part1.txt; echo "|"'
> Voilà the pictures.|
$ detach -part 4 1
> message 1 has no part 4
$ detach -type ?
> application/octet-stream  application/postscript    audio/basic
> image/gif                 image/jpeg                message/rfc822
> text/plain                video/mpeg                application/pdf
> application/x-ov-folder   application/zip           image/png
> text/html
$ print 1
> Message 1 (27 lines) with parts
> From ann@example.com Mon Jan  1 09:00:00 2024
> From: ann@example.com
> Subject: pictures
>
> Voilà the pictures.
>
> [ Part 2 (text/html), 19 bytes ]
>
> [ Part 3 (image/gif) "cat.gif", 14 bytes
>   the cat
>   encoded as base64 ]
