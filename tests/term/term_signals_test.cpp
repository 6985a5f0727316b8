// The terminal's signals: its keys bound to the engine's recording handler,
// the window's size recorded apart, and a reset giving the process's
// handlers back.
#include "term/term_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include "general/engine_record.h"
#include "shell/signals.h"

namespace {

struct sigaction action_of(int signal) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now;
}

TEST(TermSignals, TheKeysAndTheSizeAreBoundAndAResetGivesThemBack) {
    const int bound[] = {SIGINT, SIGQUIT, SIGWINCH};
    std::map<int, void (*)(int)> before;
    for (int s : bound) before[s] = action_of(s).sa_handler;
    // The engine's own are not the terminal's to bind.
    void (*const term_before)(int) = action_of(SIGTERM).sa_handler;
    term_signals_install();
    for (int s : {SIGINT, SIGQUIT}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(action_of(s).sa_handler, fatal_signal);
        EXPECT_FALSE(action_of(s).sa_flags & SA_RESTART) << "a read at the prompt must return";
    }
    EXPECT_NE(action_of(SIGWINCH).sa_handler, before[SIGWINCH]);
    EXPECT_TRUE(action_of(SIGWINCH).sa_flags & SA_RESTART) << "a new size interrupts nothing";
    EXPECT_EQ(action_of(SIGTERM).sa_handler, term_before);
    ov_state_reset();
    for (int s : bound) EXPECT_EQ(action_of(s).sa_handler, before[s]) << s;
}

// A new size is recorded once and is no signal for the engine to act on;
// the interrupt key is one, and the pager's pause can take it.
TEST(TermSignals, TheSizeIsTakenOnceAndTheInterruptIsTheEngines) {
    term_signals_install();
    EXPECT_FALSE(take_window_resize());
    std::raise(SIGWINCH);
    EXPECT_FALSE(signals_pending());
    EXPECT_TRUE(take_window_resize());
    EXPECT_FALSE(take_window_resize());

    std::raise(SIGINT);
    EXPECT_TRUE(signals_pending());
    EXPECT_TRUE(take_interrupt());
    EXPECT_FALSE(take_interrupt());
    ov_state_reset();  // the recorded interrupt goes with the engine
}

}  // namespace
