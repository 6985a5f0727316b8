#include "shell/signals.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/front_end.h"
#include "shell/macros.h"
#include "shell/msgout.h"
#include "shell/task.h"

namespace {

constexpr const char program_name[] = "orvex";

enum : sig_atomic_t { CAUGHT_NONE, CAUGHT_INTERRUPT, CAUGHT_FATAL, CAUGHT_ABORT };

// The signals that the engine binds at start, to fatal_signal.  The
// terminal's keys (SIGINT, SIGQUIT) are its front end's to bind.
constexpr int startup_signals[] = {SIGTERM, SIGHUP};
constexpr size_t startup_count = sizeof startup_signals / sizeof startup_signals[0];

struct SignalState;

// A handler cannot go through ov_state (it may find the record in the
// middle of a change, and a part made there would be allocated inside a
// handler), so the part publishes its address here for the handlers while
// it exists.  This is the one way in from a handler; the state itself is
// the part's.
std::atomic<SignalState*> recording{nullptr};
static_assert(std::atomic<SignalState*>::is_always_lock_free);

// The signals' part of the engine record: what the handlers recorded, and
// the handlers that signals_install replaced.
struct SignalState {
    // Written by the handlers, read and cleared by poll_signals.
    volatile sig_atomic_t caught[NSIG] = {};
    volatile sig_atomic_t any_caught = 0;
    volatile sig_atomic_t interrupted = 0;  // SIGINT came
    bool installed = false;
    struct sigaction before[startup_count] = {};
    struct sigaction before_xfsz = {};

    SignalState() { recording.store(this); }
    ~SignalState() {
        recording.store(nullptr);
        // A new engine starts with the handlers the process had.
        if (installed) {
            for (size_t i = 0; i < startup_count; ++i)
                sigaction(startup_signals[i], &before[i], nullptr);
            sigaction(SIGXFSZ, &before_xfsz, nullptr);
        }
    }
    SignalState(const SignalState&) = delete;
    SignalState& operator=(const SignalState&) = delete;
};

SignalState& signal_state() {
    return ov_state<SignalState>();
}

void record(int signal, sig_atomic_t by) {
    if (signal <= 0 || signal >= NSIG) return;
    SignalState* st = recording.load();
    if (!st) return;  // no engine to act on it
    st->caught[signal] = by;
    st->any_caught = 1;
    if (signal == SIGINT) st->interrupted = 1;
}

struct SignalText {
    int signal;
    const char* text;
};

constexpr SignalText signal_texts[] = {
    {0, "no error"},
    {SIGHUP, "hangup"},
    {SIGINT, "interrupt (rubout)"},
    {SIGQUIT, "quit (ASCII FS)"},
    {SIGILL, "illegal instruction (not reset when caught)"},
    {SIGTRAP, "trace trap (not reset when caught)"},
    {SIGABRT, "IOT instruction"},
    {SIGFPE, "floating point exception"},
    {SIGKILL, "kill (cannot be caught or ignored)"},
    {SIGBUS, "bus error"},
    {SIGSEGV, "segmentation violation"},
    {SIGSYS, "bad argument to system call"},
    {SIGPIPE, "write on a pipe with no one to read it"},
    {SIGALRM, "alarm clock"},
    {SIGTERM, "software termination signal from kill"},
    {SIGUSR1, "user defined signal 1"},
    {SIGUSR2, "user defined signal 2"},
    {SIGCHLD, "death of a child"},
    {SIGPWR, "power-fail restart"},
};

// Bit EF_IN_LIST is set between the commands of a list and while a folder
// is opened: the times at which a signal is not to stop anything.
bool between_commands() {
    return (ov_engine().engine_flags & EF_IN_LIST) != 0;
}

bool ends_program(int signal) {
    return signal == SIGTERM || signal == SIGHUP;
}

void act_interrupt(int signal) {
    EngineState& st = ov_engine();
    exit_hooks(signal);
    if (st.debug_level) debug_print("interrupt() caught: %d\n", signal);
    if (between_commands()) return;
    // No command runs: the keys a macro still had queued are dropped too.
    clear_macros();
    st.engine_flags |= EF_STOP;
}

void act_fatal(int signal) {
    EngineState& st = ov_engine();
    if (st.debug_level) debug_print("Caught signal: %d\n", signal);
    if (between_commands() && !ends_program(signal)) return;
    clear_macros();
    print("%s: %s\n", program_name, signal_description(signal));
    st.engine_flags &= ~EF_INPUT_PIPED;
    if (exit_hooks(signal) == 0) return;
    if (gui_windows_up() || ends_program(signal)) {
        if (gui_windows_up()) front_end_set_kind(FrontEndKind::windows_starting);
        throw ov_exit_request{signal};
    }
    if (gui_on_terminal() && (st.engine_flags & EF_GUI_READY)) {
        st.engine_flags &= ~EF_COMPOSE_MODE;
        std::signal(SIGALRM, SIG_IGN);
        throw ov_recovery_jump{signal};
    }
    throw ov_exit_request{signal};
}

void act_abort(int signal) {
    std::signal(signal, SIG_DFL);
    print("%s: %s\n", program_name, signal == SIGSEGV ? CATMSG(27237) : CATMSG(27238));
    ov_tasks().last_depth = -1;
    throw ov_exit_request{signal};
}

}  // namespace

void interrupt(int signal) {
    record(signal, CAUGHT_INTERRUPT);
}
void fatal_signal(int signal) {
    record(signal, CAUGHT_FATAL);
}
void abort_signal(int signal) {
    record(signal, CAUGHT_ABORT);
}

void signals_install() {
    SignalState& st = signal_state();
    if (st.installed) return;
    struct sigaction act {};
    act.sa_handler = fatal_signal;
    // No SA_RESTART: a read at the prompt returns, so that the command loop
    // acts on the signal at once.
    sigemptyset(&act.sa_mask);
    for (size_t i = 0; i < startup_count; ++i) sigaction(startup_signals[i], &act, &st.before[i]);
    // A write past the file-size limit must fail with EFBIG, so that the
    // write's own error path reports it and cleans up; the default action
    // would end the program with the folder locked and its copies left.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &st.before_xfsz);
    st.installed = true;
}

bool take_interrupt() {
    SignalState* st = recording.load();
    if (!st || !st->interrupted) return false;
    st->interrupted = 0;
    return true;
}

bool signals_pending() {
    const SignalState* st = recording.load();
    return st && st->any_caught;
}

int pending_end_signal() {
    const SignalState* st = recording.load();
    if (!st) return 0;
    for (int signal : {SIGTERM, SIGHUP})
        if (st->caught[signal] == CAUGHT_FATAL) return signal;
    return 0;
}

void signals_prepare() {
    (void)signal_state();
}

void poll_signals() {
    SignalState& st = signal_state();
    while (st.any_caught) {
        st.any_caught = 0;
        for (int signal = 1; signal < NSIG; ++signal) {
            const sig_atomic_t by = st.caught[signal];
            if (by == CAUGHT_NONE) continue;
            st.caught[signal] = CAUGHT_NONE;
            // This one may end in a jump: others still recorded must be
            // found by the next poll, and only they.
            for (int later = signal + 1; later < NSIG; ++later)
                if (st.caught[later] != CAUGHT_NONE) st.any_caught = 1;
            if (by == CAUGHT_INTERRUPT)
                act_interrupt(signal);
            else if (by == CAUGHT_FATAL)
                act_fatal(signal);
            else
                act_abort(signal);
            break;
        }
    }
}

const char* signal_description(int signal) {
    for (const SignalText& row : signal_texts)
        if (row.signal == signal) return row.text;
    return strsignal(signal);
}

void confirm_quit_callback() {
    if (ask_confirm(6, "%s", CATMSG(27212)) == 1) cmd_line("builtin quit", nullptr);
}
