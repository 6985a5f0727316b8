# The help of a variable comes from the library file "variable".
$ set ?folder
>
> Variable folder:
> The directory of your folders; a name beginning with "+" is a folder in
> it.
$ set ?hdr_format
>
> Variable hdr_format:
> Another name of summary_fmt.
$ set ?nosuch
> nosuch is not a variable of orvex.
? 0
