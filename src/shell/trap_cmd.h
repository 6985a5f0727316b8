#pragma once
// The trap command: the command lines run when a signal arrives.
//
// The table itself is the exit's (shell/exit.h): only the exit trap (signal
// 0, "EXIT") takes a command; the trap of any signal can be cleared.

#include <optional>
#include <string_view>

#include "general/strvec.h"

struct msg_group;

// The number of a signal named by `word`: one of the names of the signal
// table (EXIT, INT, TERM, ..., case kept), or the decimal number that begins
// the word (with `whole`, only a word that is all digits).  Nothing for any
// other word.
[[nodiscard]] std::optional<int> trap_signal_number(std::string_view word, bool whole);

// trap                      lists the traps set ("trap "command" NAME")
// trap signal ...           clears the traps of the signals
// trap command signal ...   sets the trap of each signal to the command
// A word that names no signal ends the list of signals; a signal that
// refuses the command, or a number of 24 or more, is reported (26734).  The
// result is -1 while the command's input or output is piped, else 0.
int ov_trap(int argc, strvec& argv, msg_group* group);

// Enters trap into the command table.
void register_trap_commands();
