#include "term/term_signals.h"

#include <atomic>
#include <csignal>

#include "general/engine_record.h"
#include "shell/signals.h"

namespace {

constexpr int key_signals[] = {SIGINT, SIGQUIT};
constexpr size_t key_count = sizeof key_signals / sizeof key_signals[0];

struct TermSignals;

// As for the engine's signals (shell/signals.cpp): the part publishes its
// address for the handler while it exists, the one way in from a handler.
std::atomic<TermSignals*> recording{nullptr};
static_assert(std::atomic<TermSignals*>::is_always_lock_free);

// The terminal signals' part of the engine record: whether the window's
// size changed, and the handlers term_signals_install replaced.
struct TermSignals {
    volatile sig_atomic_t resized = 0;  // SIGWINCH came
    bool installed = false;
    struct sigaction before[key_count] = {};
    struct sigaction before_resize = {};

    TermSignals() { recording.store(this); }
    ~TermSignals() {
        recording.store(nullptr);
        // A new engine starts with the handlers the process had.
        if (installed) {
            for (size_t i = 0; i < key_count; ++i) sigaction(key_signals[i], &before[i], nullptr);
            sigaction(SIGWINCH, &before_resize, nullptr);
        }
    }
    TermSignals(const TermSignals&) = delete;
    TermSignals& operator=(const TermSignals&) = delete;
};

void window_resized(int) {
    if (TermSignals* st = recording.load()) st->resized = 1;
}

}  // namespace

void term_signals_install() {
    TermSignals& st = ov_state<TermSignals>();
    if (st.installed) return;
    // The handler records in the engine's part: it must exist first.
    signals_prepare();
    struct sigaction act {};
    act.sa_handler = fatal_signal;
    // No SA_RESTART: a read at the prompt returns, so that the command loop
    // acts on the key at once.
    sigemptyset(&act.sa_mask);
    for (size_t i = 0; i < key_count; ++i) sigaction(key_signals[i], &act, &st.before[i]);
    // A new size of the window interrupts nothing.
    struct sigaction resize {};
    resize.sa_handler = window_resized;
    resize.sa_flags = SA_RESTART;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, &st.before_resize);
    st.installed = true;
}

bool take_window_resize() {
    TermSignals* st = recording.load();
    if (!st || !st->resized) return false;
    st->resized = 0;
    return true;
}
