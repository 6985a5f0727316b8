#pragma once
// Command lines: from a line of text to commands run, and the terminal
// command loop.

#include <optional>
#include <string>

#include "shell/strvec.h"

struct msg_group;

// Runs a command line with a message set (which may be null; a given set is
// emptied first and receives what the commands produce).  Returns the status
// of the last command, or -1 when the line could not be turned into commands.
// May be called again from inside a command; the pipe state of the outer line
// is kept.
int cmd_line(const std::string& line, msg_group* group);

// The final argument vector of a line, or nothing when it is rejected.
// `count` receives the number of words, -1 for an unmatched quote.  With a
// history slot, the vector before alias expansion is stored there.
std::optional<strvec> build_command(const std::string& line, strvec* history_slot, int& count);

// Runs every command of a split vector, joined by ";" and "|".  Returns the
// status of the last command (or of the rest of the line after ";").
int exec_argv_list(strvec argv, msg_group* group);

// The terminal command loop: reads lines from standard input and runs them
// until the end of input.  Returns the exit status of the program.  Signals
// are acted on before and after each line; one that cuts a read short drops
// the line being read.  A request to end the program (ov_exit_request) ends
// it here through cleanup_and_exit.
int command_loop();
