#pragma once
// The terminal's front end: the table (shell/front_end.h) orvex-term
// installs before the engine starts.
//
// Output and messages go out as the plain table sends them, each first
// erasing the progress line when it stands on the screen.  Questions are
// read through the line editor (term/line_input.h) from the terminal, or
// as lines of standard input when it is no terminal: a choose-one list is
// numbered, a hidden answer is read with the echo off.  The progress line
// and the task meter are one line on standard error, written over; timers
// run while the terminal waits for a key (term/term_timer.h).  The windows'
// own calls keep the plain table's answers.

#include <string_view>

#include "shell/front_end.h"

// The terminal's table.
const FrontEnd& term_front_end();

// Installs the terminal's table, and the pager's terminal rows with it
// (term/term_pager.h); returns the table before.
const FrontEnd* term_front_end_install();

// Erases the progress line when it stands on the screen (the line editor
// does before it shows a prompt).
void term_progress_clear();
