# Parts sent under one name are all written by "detach -all", the later ones
# under a name of their own that the command tells; the listing keeps its
# columns in line for names of any length and script; and a name the sender
# gave that had to be made safe is told once, when the part is written, not
# when the folder is read.
< Mail/box
| From ann@example.com Mon Jan  1 09:00:00 2024
| From: ann@example.com
| Subject: two reports
| MIME-Version: 1.0
| Content-Type: multipart/mixed; boundary="b"
|
| --b
| Content-Type: text/plain
|
| The two reports.
| --b
| Content-Type: application/pdf; name="report.pdf"
|
| first
| --b
| Content-Type: application/pdf; name="report.pdf"
|
| second
| --b
| Content-Type: application/pdf; name="report-2.pdf"
|
| third
| --b
| Content-Type: text/plain; name="Überblick über das Jahr.txt"
|
| résumé
| --b
| Content-Type: application/octet-stream; name="a-very-long-name-of-a-part-that-goes-on.bin"
|
| long
| --b
| Content-Type: text/plain; name="a;b.txt"
|
| safe
| --b--
|
= LANG=C.UTF-8
& -n -r -f +box
$ set unix
$ detach -list 1
> Part  Name                                        Type                         Encoding               Size  Description
>    1  -                                           text/plain                   -                        16  -
>    2  report.pdf                                  application/pdf              -                         5  -
>    3  report.pdf                                  application/pdf              -                         6  -
>    4  report-2.pdf                                application/pdf              -                         5  -
>    5  Überblick über das Jahr.txt                 text/plain                   -                         8  -
>    6  a-very-long-name-of-a-part-that-goes-on.bin application/octet-stream     -                         4  -
>    7  a_b.txt                                     text/plain                   -                         4  -
$ detach -all 1
> +detach.dir/message1.part1.txt: 16 bytes
> +detach.dir/report.pdf: 5 bytes
> part 3 has the name of part 2: it is written as report-3.pdf
> +detach.dir/report-3.pdf: 6 bytes
> +detach.dir/report-2.pdf: 5 bytes
> +detach.dir/Überblick über das Jahr.txt: 8 bytes
> +detach.dir/a-very-long-name-of-a-part-that-goes-on.bin: 4 bytes
> Message 1: the part name "a;b.txt" was made safe as "a_b.txt".
> +detach.dir/a_b.txt: 4 bytes
$ env sh -c 'for f in report report-3 report-2; do cat Mail/detach.dir/$f.pdf; echo; done'
> first
> second
> third
