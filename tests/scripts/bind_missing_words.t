# Outside a terminal no one answers questions: bind, unbind and unmap
# without their keys are usage errors, and the lines after them run as
# commands, not as answers.  map without words lists the macros.  What
# saveopts writes holds only the macro defined.
$ map
> no key macros are defined for map
$ map ^T "calc 6 * 7\n"
$ bind
> usage: bind keys [function [words]] (a missing word is asked for only at the terminal)
$ echo next line runs
> next line runs
$ unmap
> usage: unmap keys (a missing word is asked for only at the terminal)
$ bind-macro
> usage: bind-macro keys [text] (a missing word is asked for only at the terminal)
$ echo and this one
> and this one
$ map
> key macros of map:
> ^T                    calc 6 * 7\n
$ saveopts -f saved.rc
> options saved in saved.rc
$ unmap ^T
$ source saved.rc
$ map
> key macros of map:
> ^T                    calc 6 * 7\n
