# A variable set from text of a message holds data: expanding it gives one
# data word, which eval reads back as one word and never as commands.
< box
| From a@example.org Mon Jan  1 00:00:00 2024
| From: Ann <a@example.org>
| Subject: hi ; set unix ; touch CANARY
|
| body one
|
< check.rc
| if -e CANARY
|   echo CANARY-CREATED
| endif
& -n -f box
$ set x = $[%s]
$ eval echo $x
> hi ; set unix ; touch CANARY
$ set y = $x ; eval echo [$y]
> [hi ; set unix ; touch CANARY]
$ set unix ; eval $x ; calc $status
> hi ; set unix ; touch CANARY: text from a message is not a command
> -1
# So does an argument of a function, as $1, as $* and through eval.
$ function run() { '$1' '$*' 'eval $*' 'eval echo "[$*]"' }
$ run $[%s]
> hi ; set unix ; touch CANARY: text from a message is not a command
> hi ; set unix ; touch CANARY: text from a message is not a command
> hi ; set unix ; touch CANARY: text from a message is not a command
> [hi ; set unix ; touch CANARY]
# The name of a variable is never taken from a message.
$ set $[%s]
> hi ; set unix ; touch CANARY: text from a message cannot name a variable
$ source check.rc
