#pragma once
// Timers of the terminal: calls made once their time has come while the
// terminal waits for a key.  The terminal has no window system to deliver
// timer messages; its key reader waits with a time-out instead and runs
// the timers that fell due (never from a signal handler, never while a
// command runs).
//
// Each timer is named by its function: arming a function again moves its
// time, arming it with 0 ms removes it.  A timer fires once; a function
// that wants to run again arms itself again.

#include <cstdint>
#include <functional>

using term_timer_fn = void (*)();

// Arms `fn` to run `ms` milliseconds from now (0 disarms it).
void term_timer_arm(unsigned ms, term_timer_fn fn);

// Milliseconds until the next timer is due (0 when one is due now), or -1
// when none is armed: the time-out for the key reader's wait.
[[nodiscard]] int term_timer_wait_ms();

// Runs (and disarms) every timer that is due.  Returns how many ran.
int term_timer_run_due();

// The clock in milliseconds; empty: the steady clock.  For tests.
void term_timer_set_clock(std::function<int64_t()> now_ms);
