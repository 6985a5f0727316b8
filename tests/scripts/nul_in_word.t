# A NUL in a command word is part of the word: "he", NUL, "lp" is not help,
# and the report shows the whole word.
$\ he\0lp
> he^@lp: unknown command
$\ help\0
> help^@: unknown command
? 1
