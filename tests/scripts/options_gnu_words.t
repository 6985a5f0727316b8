# Long options may be written with two dashes, as GNU programs take them:
# --version prints the version, and --eval gives a command (with one, the
# engine goes on after the version and runs it).
& -n! --eval "calc 1+1" --version
>~ Orvex 4\.0 \(4\.0\.0 .*\)
> Orvex 4.0, a mail client on its own command language.
> 2
? 0
