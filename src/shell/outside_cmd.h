#pragma once
// Outside programs named as commands.
//
// With the variable unix set, a command word that is no command of the
// engine names a program: the words of the command are its argument vector,
// handed to it as they are (compat/process.h), never read again by a shell.

#include <optional>

#include "general/strvec.h"

struct msg_group;

// Runs the words as a program through the front end (gui_exec_program):
// the terminal's way is run_program_words, the windows start it beside
// themselves.
int exec_program(const strvec& words);

// Runs the words as a program and waits for its end; the program shares
// the terminal and takes the interrupt keys.  A first word "-hide",
// "-iconic" or "-wait" (how the windows show a program) is passed over.
// Returns 0 when the program ended with status 0, else -1; a program that
// cannot be started is reported ("Can't execute ...", with the words and
// the errno).  The plain front end's exec_program.
int run_program_words(const strvec& words);

// exec_argv's step for a word that names no command: nothing when the step
// does not apply (the variable unix is unset, or the word came after
// "builtin"), so that the word is an unknown command; otherwise the
// status.  With piped input the pipe command runs the words (it hands the
// piped messages to the program) when there is one; while start-up files
// are read nothing is run and the status is -1; otherwise exec_program.
[[nodiscard]] std::optional<int> exec_outside_command(int argc, strvec& argv, msg_group* group,
                                                      bool builtin);
