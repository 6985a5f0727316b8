#include "term/term_timer.h"

#include <gtest/gtest.h>

namespace {

int64_t clock_ms = 0;
int first_runs = 0;
int second_runs = 0;
void first() {
    ++first_runs;
}
// Runs again a second later, as a repeating timer does.
void second() {
    ++second_runs;
    term_timer_arm(1000, second);
}

TEST(TermTimer, DueTimersRunOnceAndTheWaitIsUntilTheNextOne) {
    clock_ms = 5000;
    first_runs = second_runs = 0;
    term_timer_set_clock([] { return clock_ms; });
    EXPECT_EQ(term_timer_wait_ms(), -1);
    term_timer_arm(60000, first);
    term_timer_arm(1000, second);
    EXPECT_EQ(term_timer_wait_ms(), 1000);
    EXPECT_EQ(term_timer_run_due(), 0);
    clock_ms += 1000;
    EXPECT_EQ(term_timer_wait_ms(), 0);
    EXPECT_EQ(term_timer_run_due(), 1);
    EXPECT_EQ(second_runs, 1);
    EXPECT_EQ(term_timer_wait_ms(), 1000);  // armed again by itself
    // Arming again moves the time; 0 disarms.
    term_timer_arm(500, first);
    EXPECT_EQ(term_timer_wait_ms(), 500);
    term_timer_arm(0, second);
    term_timer_arm(0, first);
    EXPECT_EQ(term_timer_wait_ms(), -1);
    clock_ms += 100000;
    EXPECT_EQ(term_timer_run_due(), 0);
    EXPECT_EQ(first_runs, 0);
}

}  // namespace
