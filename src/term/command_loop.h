#pragma once
// The terminal command loop: the lines typed at the terminal (or given on
// standard input) run one after another.

// Reads lines from standard input and runs them until the end of input.
// Returns the exit status of the program.  A line that runs out of memory
// fails with the report of ENOMEM and the loop goes on.  Signals are acted
// on before and after each line; one that cuts a read short drops the line
// being read.  A request to end the program (ov_exit_request) ends it here
// through cleanup_and_exit.
int command_loop();
