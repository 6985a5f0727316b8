# An alias of several recipients, some given as one quoted word with a
# phrase, is listed with ", " between the recipients, saved so, and read
# back to the same recipients: phrases with commas and quotes stay whole.
$ alias team alice@example.test "Bob Baker <bob@example.test>"
$ alias q '"Baker, Bob" <bob@x>' carol@y
$ alias o "O'Brien <ob@x>" 'Ann "the boss" <ann@x>'
$ alias p a@x b@y
$ alias
> o     	O'Brien <ob@x>, Ann "the boss" <ann@x>
> p     	a@x, b@y
> q     	"Baker, Bob" <bob@x>, carol@y
> team     	alice@example.test, Bob Baker <bob@example.test>
$ saveopts -f out.rc
> options saved in out.rc
$ unalias *
$ source out.rc
$ expand team q o p
> team: alice@example.test, Bob Baker <bob@example.test>
> q: "Baker, Bob" <bob@x>, carol@y
> o: O'Brien <ob@x>, Ann "the boss" <ann@x>
> p: a@x, b@y
