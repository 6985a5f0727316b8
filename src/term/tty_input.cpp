#include "term/tty_input.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "shell/display_sink.h"
#include "shell/engine_state.h"
#include "shell/signals.h"
#include "term/term_timer.h"

namespace {

// The signals that end, stop or continue the program, held back while the
// terminal is raw.
constexpr int watched_signals[] = {
    SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE,
};

int key_of(const termios& modes, int index) {
    const cc_t c = modes.c_cc[index];
    return c == _POSIX_VDISABLE ? -1 : c;
}

bool stop_requested() {
    return (ov_engine().engine_flags & EF_STOP) != 0;
}

}  // namespace

EditKeys edit_keys_of(const termios& modes) {
    EditKeys k;
    k.eof = key_of(modes, VEOF);
    k.kill = key_of(modes, VKILL);
    k.erase = key_of(modes, VERASE);
    k.werase = key_of(modes, VWERASE);
    k.reprint = key_of(modes, VREPRINT);
    k.lnext = key_of(modes, VLNEXT);
    return k;
}

TtyTerminal::TtyTerminal(int fd, bool leave_modes) : fd_(fd), leave_modes_(leave_modes) {
    have_modes_ = tcgetattr(fd_, &saved_) == 0;
    if (leave_modes_ || !have_modes_) return;
    // Signals the program already holds back stay its own business.
    sigemptyset(&watched_);
    sigprocmask(SIG_BLOCK, nullptr, &old_mask_);
    for (int s : watched_signals)
        if (!sigismember(&old_mask_, s)) sigaddset(&watched_, s);
    signal_fd_ = signalfd(-1, &watched_, SFD_CLOEXEC | SFD_NONBLOCK);
    enter_raw();
}

TtyTerminal::~TtyTerminal() {
    leave_raw();
    if (masked_) sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    if (signal_fd_ >= 0) close(signal_fd_);
}

void TtyTerminal::enter_raw() {
    // The signals are held back first, so that none finds the terminal raw
    // before they are.  SIGTTOU is not among them: from the background the
    // change stops the program before it is made.
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (signal_fd_ >= 0) {
        sigprocmask(SIG_BLOCK, &watched_, nullptr);
        masked_ = true;
    }
    raw_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
}

void TtyTerminal::leave_raw() {
    if (!raw_) return;
    std::fflush(stdout);
    tcsetattr(fd_, TCSADRAIN, &saved_);
    raw_ = false;
}

void TtyTerminal::let_signals_through() {
    leave_raw();
    // The signals held back are delivered here: their handlers record
    // them, or their default actions take effect on a sane terminal.
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    masked_ = false;
    if (mid_line_ && signals_pending()) show("\n");
    poll_signals();
    enter_raw();
}

int TtyTerminal::get_key() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
        // The terminal's timers run while it waits for a key.
        const int n = poll(fds, signal_fd_ >= 0 ? 2 : 1, term_timer_wait_ms());
        if (n == 0) {
            leave_raw();
            (void)term_timer_run_due();
            enter_raw();
            continue;
        }
        if (n < 0) {
            if (errno != EINTR) return KEY_END;
            // A handled signal outside the watched ones.
            poll_signals();
            if (stop_requested()) return KEY_INTERRUPTED;
            continue;
        }
        if (signal_fd_ >= 0 && (fds[1].revents & POLLIN)) {
            let_signals_through();
            return KEY_INTERRUPTED;
        }
        if (fds[0].revents == 0) continue;
        unsigned char byte;
        const ssize_t r = read(fd_, &byte, 1);
        if (r == 1) return byte;
        if (r == 0) return KEY_END;
        if (errno == EINTR) {
            poll_signals();
            if (stop_requested()) return KEY_INTERRUPTED;
            continue;
        }
        if (errno != EAGAIN) return KEY_END;
    }
}

// The editor renders what it shows of the line and the prompt itself; the
// rest is its own cursor moves.
void TtyTerminal::show(std::string_view text) {
    if (!text.empty()) mid_line_ = text.back() != '\n';
    display_controls(DisplayStream::out, text);
}

EditKeys TtyTerminal::keys() const {
    return have_modes_ ? edit_keys_of(saved_) : EditKeys{};
}
