#pragma once
// The end of the program: the exit hooks, the signal traps and the one way
// out.

#include <string>
#include <string_view>

// Runs the exit hooks and the trap command of `signal` (a negative signal is
// taken as 0) with EF_NO_REFRESH held.  For signal 0, unless the exit hooks
// are forbidden (the operation stack's last depth is -1): the user function
// "exit_hook" when one is defined, then, when the variable exit_saveopts is
// set, "builtin saveopts" with its value as one quoted word (no word for an
// empty value).  Then the trap of the signal, as "<trap> <signal>": for
// signal 0 unless the hooks are forbidden, for a signal above 0 only while
// the engine is idle (no operation open, EF_IN_LIST clear, EF_WAITING_INPUT
// set); a trap that cannot run yet stays in the table.  Returns the status of the last command it ran, or -1
// when it ran none.
int exit_hooks(int signal);

// Sets the trap command of `signal`.  Only the exit trap (signal 0) can be
// set; a command for any other number returns -1 and stores nothing.  An
// empty command clears the trap of any signal.  Returns 0 otherwise.
int set_signal_trap(int signal, std::string_view command);

// The trap command of `signal`; empty when none is set.
[[nodiscard]] std::string signal_trap(int signal);

// The request to end the program.  A fatal error (error_message at a fatal
// level) and a signal that ends the program raise it where they are found,
// deep in a command, a pipe callback or an operation, instead of ending the
// program there: the exit hooks run user command lines, which must not run
// from the middle of the stack.  The command loop and main catch it and call
// cleanup_and_exit(code) from the top.  It is neither an except_error nor a
// std::exception, so that no handler of named exceptions (except_ANY
// included) or of the standard ones takes it on its way up.
struct ov_exit_request {
    int code;  // what cleanup_and_exit is to be called with
};

// Raised by a front end's exit that goes back to its event loop instead of
// ending the process there (the windows: no exit() while windows are alive
// and a command is on the stack).  The exit processing has run; the status
// is the program's.  The window's command boundaries (ui_guarded_cmd_line,
// and the windows' own) take it and answer -1; the event loop then ends and
// main returns the status.
struct ov_exit_unwind {
    int status;
};

// Ends the program: runs the exit hooks once (a call made while they run, or
// after them, goes straight on to the end; a request to end raised inside
// them ends them), lets the GUI clean up and hands over to the GUI's exit.
// `signal` is the signal that ends the program (above 0; EF_STARTUP is set
// then), 0 for a normal end, or a negative code for a fatal error.  The exit status is 1 for a negative code, 128 plus the
// signal for a signal (a SIGTERM or SIGHUP still recorded at a normal end
// included: it came while the end was under way), and for a normal end 1
// when the last command failed or a failure was marked, else 0.
[[noreturn]] void cleanup_and_exit(int signal);

// Marks a failure that a normal end's status shows (1) even when the
// commands after it succeeded: a failure of the start-up that does not
// stop it, such as the first mail fetch.
void exit_mark_failed();

// The exit status cleanup_and_exit gives for `signal`.
int exit_status_for(int signal);

// Registers work for the very end of the program: cleanup_and_exit runs
// every function registered, in the order registered, after the exit hooks
// and the GUI's clean-up, whatever ended the program.  Part of the engine
// record.
using exit_cleanup_fn = void (*)();
void exit_add_cleanup(exit_cleanup_fn fn);

// Tells exit_hooks whether a user function of a name is defined.  Until the
// user functions install their lookup, none is.
using function_exists_fn = bool (*)(const char* name);
void exit_set_function_lookup(function_exists_fn fn);
