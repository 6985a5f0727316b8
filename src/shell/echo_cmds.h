#pragma once
// The scripting glue: echo and error print a text (or show it in a message
// box, or append it to a file), eval runs a text as a command line once
// more.

#include "general/strvec.h"

struct msg_group;

// echo [options] text...  and  error [options] text...
//
// The options come first, each word beginning with "-" (its long form
// -dialog, -file, -headers, -help, -nonewline or -nonl, -prompt, -urgent
// first made short), its letters read in turn:
//   -?  the help topic of the command word, and nothing else (result 0)
//   -d  one level up: a message box of level MSG_NOTE
//   -u  two levels up: a message box of level 10
//   -f  the next word names a file the text is appended to (ends the word)
//   -h  the text is a header-summary format of the current message
//   -n  no line end after the text
//   -p  the text is a folder-prompt format of the current folder
// The options end at the first word not beginning with "-", at "--" (the
// text follows it), at a word whose first letter is none of these (that
// word begins the text; "-" alone and "-5" are text) and at a word with
// such a letter further on (the text follows it).  The text is the words
// after them joined by blanks.
//
// -h with -p is refused (26711); -h in an empty folder fails (26595,
// unless inside a loop over messages); a format that finds nothing to be
// expanded for fails too.  With -f the text and a line end (none with -n)
// are appended to the file; the result is the level count (0 without -d
// and -u), one less for error, and -1 when the file could not be opened,
// written or closed (reported with the command word).  Without -f, error,
// -d and -u show the text in a message box (level MSG_NOTE for a count of
// exactly 1, else 10) and return 0 for echo, -1 for error.  Otherwise the
// text is printed in pieces of at most 4096 bytes, with a line end unless
// -n, and the result is 0.
int ov_echo(int argc, strvec& argv, msg_group* group);

// eval [-hmp] text...
//
// The words are joined by blanks and run as a command line with the
// command's message set, after history, alias and variable expansion once
// more, so ";" and "|" in the text separate commands.  A word that holds
// text from a message or a folder ($%, $[ ], $( ) references expanded for
// this command) stays exactly one word and is not expanded again.
//   -h  every word of two characters or more of the line is replaced by its
//       expansion as a header-summary format of the current message (an
//       empty folder: 26595, -1)
//   -p  the same with folder-prompt formats of the current folder
//   -m  the text (key notation converted) is queued as pending input
//       instead, read after what is queued already; refused in the windows
//       (26713)
// -h with -p is refused (26711).  Any other option letter shows the help
// topic "eval" and fails.  The result is the status of the line run; -1
// when it gave no command.  A piped input stays piped for the caller.
int ov_eval(int argc, strvec& argv, msg_group* group);

// Enters echo, error and eval into the command table.
void register_echo_commands();
