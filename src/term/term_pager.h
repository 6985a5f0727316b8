#pragma once
// The pager's terminal rows (the terminal table of shell/pager.h) and the
// pause between screens; the terminal's front end installs them
// (term_front_end_install).
//
// On the terminal the text goes to the console, with a pause every
// screenful (the variable crt), or through a pipe to a pager program: the
// pager's own program, else the variable pager, else "more".  The variable
// pager set to "internal" keeps the console with pauses, "NONE" the console
// without them.  The bindings' type (PAGER_BINDINGS) never reads the
// variable.
//
// The console counts the screen rows the text fills, 80 columns to a row
// (characters by their display widths, a wide one taking two), and pauses
// when a screenful is full, inside a long line too.  What goes to the
// console or to a pager program is rendered by the display sink
// (shell/display_sink.h): a pager program shows it on the terminal.
//
// The console pauses only when a user is there to answer: on the program's
// own terminal (standard input and output terminals, the terminal's front
// end in use) or on a test's (line_input_scripted).  "more" stands in for
// an unset pager variable only on the program's own terminal.  Otherwise
// the text goes straight out.
//
// On the program's own terminal the program of the variable pager (or
// "more") starts only for output longer than a screen: until the text
// fills crt - 1 lines it is kept back, and what never fills them is written
// to the console as it is.  A program the pager itself was given (a pipe
// command, a print command) always receives the text.  At a pause the
// interrupt key, like "q", ends the output.

#include "shell/pager.h"

// The terminal's rows and pause.  The pause shows its prompt and reads one
// key: Ctrl-D (4), a white-space character, 'q', 'Q', 'd' or 'D'; other
// keys ring the bell and are passed over; the interrupt key answers 'q'.
// It returns the key, or a negative number at the end of input.  With the
// terminal-modes engine bit set the rest of the line is read and dropped
// after a key that did not end it.  The prompt is blanked out afterwards.
const PagerTerminal& term_pager();

// Installs them in the pager; returns the table installed before (null for
// the plain one).
const PagerTerminal* term_pager_install();
