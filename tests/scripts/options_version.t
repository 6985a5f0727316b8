# -version prints the version and the notice and ends with 0; the
# commands after it do not run.
& -version -n! -F nosuch.rc
>~ Orvex 4\.0 \(4\.0\.0 .*\)
> Orvex 4.0, a mail client on its own command language.
? 0
