#pragma once
// The terminal program's start: what only a terminal does around the
// engine's own start (shell/engine_main.h), and its command loop.

#include "general/strvec.h"

// Starts the engine in the terminal with the argument vector `argv`
// (argv[0] the program) and runs it to its end; it does not return.  The
// terminal's front end (term/term_front_end.h) must be installed first.
// Before the engine starts: standard input that is no terminal is marked
// (EF_NOT_TTY), the engine is told to bind the terminal's signals where it
// binds its own (term/term_signals.h), the lines and the answers to
// questions are typed through the line editor with the editing keys of the
// terminal's modes, and the start-up files find the screen at the size of
// the terminal.  When the start leaves the program running, the command
// loop reads standard input (term/command_loop.h); its end runs quit when
// there is such a command.
[[noreturn]] void term_main(const strvec& argv);
