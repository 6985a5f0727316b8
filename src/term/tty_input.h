#pragma once
// The process's terminal as the line editor's terminal.
//
// While a TtyTerminal is alive the terminal is in raw mode: no line
// buffering and no echo by the terminal, the signal keys still working.
// The terminal's own modes come back on every way out: when the object is
// destroyed (an exception included), and before any signal that arrives
// meanwhile takes effect.  For that the signals that end, stop or continue
// the program are held back while the terminal is raw; when one arrives the
// modes are restored, the signal let through (so that its handler runs, or
// its default action ends or stops the program with the terminal sane),
// the recorded signals polled (poll_signals, which may raise), and raw mode
// taken up again.  A signal that comes while a prompt or a line being typed
// stands on the screen first ends that line, so that what the signal makes
// the program say, and the prompt after it, start a line of their own.

#include <signal.h>
#include <termios.h>

#include <string_view>

#include "term/line_input.h"

class TtyTerminal final : public LineTerminal {
public:
    // Takes over the terminal on `fd` (standard input), writing to standard
    // output.  With `leave_modes` the terminal's modes are not changed.
    explicit TtyTerminal(int fd, bool leave_modes);
    ~TtyTerminal() override;
    TtyTerminal(const TtyTerminal&) = delete;
    TtyTerminal& operator=(const TtyTerminal&) = delete;

    // The next byte typed.  KEY_END when the terminal hung up or failed;
    // KEY_INTERRUPTED after a signal let through, or after a recorded
    // signal set the stop bit.
    int get_key() override;
    void show(std::string_view text) override;

    // The editing keys of the terminal's own modes.
    [[nodiscard]] EditKeys keys() const;

private:
    void enter_raw();
    void leave_raw();
    void let_signals_through();

    int fd_;
    bool have_modes_ = false;  // saved_ holds the terminal's modes
    bool raw_ = false;         // the terminal is in raw mode now
    bool leave_modes_;
    termios saved_{};
    sigset_t watched_{};
    sigset_t old_mask_{};
    bool masked_ = false;
    int signal_fd_ = -1;
    bool mid_line_ = false;  // what show wrote last did not end its line
};

// The editing keys of a terminal's modes: each key from its control
// character, -1 where the modes disable it.
[[nodiscard]] EditKeys edit_keys_of(const termios& modes);
