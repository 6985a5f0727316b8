# Address aliases: definitions are kept as normal address lists, expand
# shows every alias of a list expanded, and a loop is reported once.
$ alias a "b, c"
$ alias b "x@h (X)"
$ expand a
> a: x@h (X), c
$ alias team Ann <ann@h>   bob@h (Bob),, c
$ alias team
> Ann <ann@h>, bob@h (Bob), c
$ expand team "Zed <z@h>, a"
> team: Ann <ann@h>, bob@h (Bob), c
> Zed <z@h>, a: Zed <z@h>, x@h (X), c
# Groups keep their shape.
$ alias hidden "undisclosed-recipients:;"
$ alias crew "Crew: a, d@h;"
$ expand hidden crew
> hidden: undisclosed-recipients:;
> crew: Crew: x@h (X), c, d@h;
# Aliases that name each other: one warning, and the name stays.
$ alias m n
$ alias n m
$ expand m
> m: 
> aliases: "m" leads back to itself or is nested too deeply; it is kept as written
> m
$ alias self "self, me@h"
$ expand self
> self: self, me@h
# A file of addresses in the home directory, named between colons.
< friends
| # the club
| ann@h, b
| Cy <c@h>
$ alias club :friends:
$ expand club
> club: ann@h, x@h (X), Cy <c@h>
$ unalias *
$ expand a
> a: a
