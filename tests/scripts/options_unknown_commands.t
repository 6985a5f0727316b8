# Every command that takes options refuses an unknown one alike: it names
# the command and the option, shows the usage lines of the command's help
# and fails.  (await reads its options once it is connected.)
$ set connected
$ save -Z ; calc $status
> save: unknown option -Z
> Usage: save [-a | -A | -s | -S] [-f] [-p size] [-q] [!] [list] [file]
>        copy  (the same options)
>        write (the same options) list file
> -1
$ copy -Z ; calc $status
> copy: unknown option -Z
> Usage: save [-a | -A | -s | -S] [-f] [-p size] [-q] [!] [list] [file]
>        copy  (the same options)
>        write (the same options) list file
> -1
$ write -Z ; calc $status
> write: unknown option -Z
> Usage: save [-a | -A | -s | -S] [-f] [-p size] [-q] [!] [list] [file]
>        copy  (the same options)
>        write (the same options) list file
> -1
$ undigest -Z ; calc $status
> undigest: unknown option -Z
> Usage: undigest [-m] [-p separator] [message list] [file]
> -1
$ uudecode -Z ; calc $status
> uudecode: unknown option -Z
> Usage: uudecode [-f variable] [-p number] [message list]
> -1
$ merge -Z ; calc $status
> merge: unknown option -Z
> Usage: merge [-N] folder
> -1
$ display -Z ; calc $status
> display: unknown option -Z
> Usage: display [-N] [message list] [name ...]
>        Display [message list] [name ...]
> -1
$ folder -Z ; calc $status
> folder: unknown option -Z
> Usage: folder [-N] [-r] [-n | !] [-a | -T] [-f | -F] [-x | -X] [-w | -W] folder
>        folder [-l]
> -1
$ open -Z ; calc $status
> open: unknown option -Z
> Usage: open [options] folder...
> -1
$ update -Z ; calc $status
> update: unknown option -Z
> Usage: update [-n] [-x | -X] [folder...]
> -1
$ close -Z ; calc $status
> close: unknown option -Z
> Usage: close [folder...]
> -1
$ search -Z ; calc $status
> pick: unknown option -Z
> Usage: pick [options] [pattern]
> -1
$ pick -Z ; calc $status
> pick: unknown option -Z
> Usage: pick [options] [pattern]
> -1
$ headers -Z ; calc $status
> headers: unknown option -Z
> Usage: headers [message | + | - | :letters]
>        z [+ | -]
> -1
$ eval -Z ; calc $status
> eval: unknown option -Z
> Usage: eval [-h | -p] [-m] text ...
> -1
$ filter -Z ; calc $status
> filter: unknown option -Z
> Usage: filter [-n] name command [pick-arguments ...]
>        filter [-n] [pattern]
>        filter -q [-n] [pattern]
> -1
$ history -Z ; calc $status
> history: unknown option -Z
> Usage: history [-h] [-r] [count]
> -1
$ saveopts -Z ; calc $status
> saveopts: unknown option -Z
> Usage: saveopts [-A] [-a] [-f] [-g] [-q] [-o category]... [file]
> -1
$ ask -Z ; calc $status
> ask: unknown option -Z
> Usage: ask [-d default] prompt
>        ask [options] -i name prompt [choice ...]
> -1
$ await -Z ; calc $status
> await: unknown option -Z
> Usage: await [-T seconds]
> -1
$ quit -Z ; calc $status
> quit: unknown option -Z
> Usage: quit [-f]
> -1
$ exit -Z ; calc $status
> exit: unknown option -Z
> Usage: exit [-f]
> -1
