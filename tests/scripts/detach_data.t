# A file named by text from a message ($[%s], the subject) is only a name,
# made safe, in the detach directory: nothing is written where the text
# points.
< Mail/evil
| From ann@example.com Mon Jan  1 09:00:00 2024
| Subject: ../../escape.txt
| MIME-Version: 1.0
| Content-Type: multipart/mixed; boundary=b
|
| --b
| Content-Type: image/gif; name=a.gif
|
| GIF
| --b--
|
& -n -r -f +evil
$ set unix
$ detach -part 1 1 $[%s]
> +detach.dir/escape.txt: 3 bytes
$ env sh -c 'find . -name escape.txt'
> ./Mail/detach.dir/escape.txt
