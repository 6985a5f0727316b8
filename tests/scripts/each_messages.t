# each and foreach over the messages of a folder: in folder order, the
# loop variable given back afterwards, and the folder of the loop current
# again after each command, even one that opens another folder.
< box
| From a@example.org Mon Jan  1 00:00:00 2024
| Subject: one
|
| body one
|
| From b@example.org Mon Jan  1 00:00:00 2024
| Subject: two
|
| body two
|
| From c@example.org Mon Jan  1 00:00:00 2024
| Subject: three
|
| body three
|
& -f box
$ each 3,1 'echo msg'
> msg 1
> msg 3
$ set n = kept
$ foreach n 2-3 'echo m $n ; folder %'
> m 2
> m 3
$ echo $n $thisfolder
> kept {home}/box
# "each 1,3 delete" deletes messages 1 and 3.
$ each 1,3 delete
$ set hidden
$ :d
>~ \s*1 .* one
>~ \s*3 .* three
$ unset hidden
$ undelete *
# A failing command ends the loop.
$ foreach n * 'calc 10 / (2 - $n)' ; calc $status
> 10
> calc: division by zero
> 0
> -1
$ each x echo
> each: a message list must follow
$ 2 | each 1 echo
> messages cannot be piped into a loop
$ calc $status
> -1
# The end of the input quits: the changed folder is written back.
> Updating box: 3 messages kept
