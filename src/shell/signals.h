#pragma once
// Signals: handlers that only record, and the one place where the engine
// acts on what they recorded.
//
// interrupt, fatal_signal and abort_signal are signal handlers.  Each notes
// the signal and which of them caught it in the signals' part of the engine
// record, and nothing more; poll_signals, called at safe points (every start
// and update of an operation, and the command loop before each line), does
// what the signal asks for.  The engine binds fatal_signal at start to the
// signals that end the program (signals_install); the front end binds the
// ones of its input (the terminal: its interrupt and quit keys,
// term/term_signals.h), and `interrupt` takes SIGINT and SIGQUIT over while
// an operation is open (task.h).  Nothing binds abort_signal: after a crash
// (SIGSEGV, SIGBUS) no folder is written back, and the default action ends
// the program.  A signal that arrives while no engine record part exists
// (between a reset and the next use) is dropped.

// Binds fatal_signal to SIGTERM (terminate) and SIGHUP (hang-up), without
// SA_RESTART, so that a read waiting at the prompt returns and the command
// loop acts on the signal at once, and ignores SIGXFSZ, so that a write
// past the file-size limit fails with EFBIG and is reported like any failed
// write.  The handlers the process had come back when the engine record is
// reset.  A second call does nothing.  The engine's start calls it, and the
// front end's own signals are bound right after (StartupSeams::bind_signals,
// shell/engine_main.h).
void signals_install();

// True when an interrupt (SIGINT, whichever of the handlers here caught
// it) came since the last call; the record is cleared.  For the places that
// take the interrupt key as an answer (the pager's pause), which
// poll_signals passes over between the commands of a list.
bool take_interrupt();

// True when a signal was recorded and not yet acted on.  Safe to call at any
// time; a reader uses it to tell a read cut short by a signal from the end
// of its input.
bool signals_pending();

// A SIGTERM or SIGHUP recorded and not yet acted on (one that came while
// the end of the program was under way, a write-back finishing), or 0.
[[nodiscard]] int pending_end_signal();

// Makes sure the signals' part of the engine record exists, so that a
// handler bound next finds where to record (a handler cannot create it).
void signals_prepare();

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
//   successfully it asks for the end of the program (throws
//   ov_exit_request{signal}, shell/exit.h) in the window interface and for
//   SIGTERM and SIGHUP; in terminal mode with EF_GUI_READY set it leaves the
//   external-editor state and throws ov_recovery_jump, which abandons the
//   running command, or the line being read at the prompt; otherwise it
//   asks for the end of the program too;
// - caught by abort_signal: puts back the default handling, tells the user
//   and asks for the end of the program with the exit hooks forbidden.
void poll_signals();

// The system's description of a signal ("interrupt (rubout)", "hangup",
// ...); the run time's for a signal the table does not list.
const char* signal_description(int signal);

// The quit question an interrupt in the window interface leads to: asks
// whether to quit and, on yes, runs the quit command.
void confirm_quit_callback();
