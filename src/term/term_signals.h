#pragma once
// The terminal's signals: the interrupt and quit keys and the size of its
// window.  The engine binds the signals that end the program itself
// (shell/signals.h); these come from the terminal the user types at.

// Binds fatal_signal (shell/signals.h) to SIGINT (the interrupt key) and
// SIGQUIT (the quit key), without SA_RESTART, so that a read waiting at the
// prompt returns and the command loop acts on the key at once; and records
// SIGWINCH, with SA_RESTART, for take_window_resize.  The handlers the
// process had come back when the engine record is reset.  A second call
// does nothing.  The terminal's start has the engine call it where it binds
// its own (term_main).
void term_signals_install();

// True once after the terminal's window changed its size (SIGWINCH, which
// term_signals_install has recorded from then on); the record is cleared.
// The change is no signal to act on: signals_pending does not count it,
// and a read it cuts short goes on.
bool take_window_resize();
