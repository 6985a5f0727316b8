# filter defines, lists and tests filters; unfilter removes them.
$ filter big "save +big" -s urgent
$ filter -n alpha 'echo $subject; calc 1' -i word
$ filter zz 'pipe it|here'
$ filter
> big:	save +big -s urgent 
> zz:	pipe it|here 
$ filter -n
> alpha:	echo $subject; calc 1 -i word 
# One word is a pattern of names.
$ filter b*
> big:	save +big -s urgent 
$ filter -n alpha
> alpha:	echo $subject; calc 1 -i word 
# -q tells whether a name matches, quietly.
$ filter -q z? ; calc $status
> 0
$ filter -q nosuch ; calc $status
> 1
$ filter -q -n big ; calc $status
> 1
# A new definition of a name replaces the old one, in either list.
$ filter -n zz 'echo new'
$ filter
> big:	save +big -s urgent 
$ filter -n
> alpha:	echo $subject; calc 1 -i word 
> zz:	echo new 
# Bad options and names are refused.
$ filter -x ; calc $status
> filter: unknown option -x
> Usage: filter [-n] name command [pick-arguments ...]
>        filter [-n] [pattern]
>        filter -q [-n] [pattern]
> -1
$ filter 'a b' x ; calc $status
> a filter name must not be empty nor hold a blank, a tab or any of | ; * ^ $
> -1
$ filter 'a$' x ; calc $status
> a filter name must not be empty nor hold a blank, a tab or any of | ; * ^ $
> -1
$ unfilter ; calc $status
> unfilter: which filter? Give a name or "*"
> -1
# unfilter passes over names that are no filter.
$ unfilter zz nosuch ; calc $status
> 0
$ filter -n
> alpha:	echo $subject; calc 1 -i word 
$ unfilter *
$ filter ; filter -n ; calc $status
> 0
# Filters cannot be defined or listed from inside a loop.
$ foreach f (x) 'filter in$f echo' ; calc $status
> -1
$ filter -q in* ; calc $status
> 1
