#pragma once
// The one way out of the program.

// Ends the program: runs the exit hooks once, lets the GUI clean up and hands
// over to the GUI's exit.  `signal` is the signal that ends the program (above
// 0), 0 for a normal end, or a negative code for a fatal error.  The exit
// status is 1 for a negative code, 128 plus the signal for a signal, and for
// a normal end 1 when the last command failed, else 0.
[[noreturn]] void cleanup_and_exit(int signal);

// The exit status cleanup_and_exit gives for `signal`.
int exit_status_for(int signal);
