#pragma once
// Signals: handlers that only record, and the one place where the engine
// acts on what they recorded.
//
// interrupt, fatal_signal and abort_signal are signal handlers.  Each notes
// the signal and which of them caught it, and nothing more; poll_signals,
// called at safe points (every start and update of an operation, and the
// command loop), does what the signal asks for.  The engine binds only
// `interrupt`, for SIGINT and SIGQUIT while an operation is open (task.h);
// nothing binds the other two at start.

// Handler for the interrupt and quit signals while an operation is open.
void interrupt(int signal);
// Handler for the signals that end the program (SIGTERM, SIGHUP, ...).
void fatal_signal(int signal);
// Handler for the signals that leave nothing to save.
void abort_signal(int signal);

// Acts on every signal recorded since the last poll:
// - caught by interrupt: runs the signal's exit hooks, then sets the stop
//   bit unless the engine is between the commands of a list;
// - caught by fatal_signal: between the commands of a list only SIGTERM and
//   SIGHUP count.  Otherwise it tells the user "orvex: <description>" and
//   runs the signal's exit hooks; unless a trap command of the signal ran
//   successfully it ends the program (cleanup_and_exit) in the window
//   interface and for SIGTERM and SIGHUP, and in terminal mode with
//   EF_GUI_READY set it leaves the external-editor state and throws
//   ov_recovery_jump back to the command loop;
// - caught by abort_signal: puts back the default handling, tells the user
//   and ends the program without running the exit hooks.
void poll_signals();

// The system's description of a signal ("interrupt (rubout)", "hangup",
// ...); the run time's for a signal the table does not list.
const char* signal_description(int signal);

// The quit question an interrupt in the window interface leads to: asks
// whether to quit and, on yes, runs the quit command.
void confirm_quit_callback();
