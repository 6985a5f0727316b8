/*
 * Keeps the armed functions, in no order, with absolute due times in one engine record, and works
 * out from it how long the key reader may wait and which functions to call. Arming, waiting and
 * running read one clock, so a clock set for a test drives all three.
 */
#include "term/term_timer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "general/engine_record.h"

namespace {

struct Timer {
    term_timer_fn fn;
    int64_t due_ms;
};

struct TermTimers {
    std::vector<Timer> timers;
    std::function<int64_t()> now;
};

TermTimers& timers() {
    return ov_state<TermTimers>();
}

int64_t now_ms() {
    TermTimers& t = timers();
    if (t.now) return t.now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void term_timer_arm(unsigned ms, term_timer_fn fn) {
    auto& list = timers().timers;
    list.erase(
        std::remove_if(list.begin(), list.end(), [fn](const Timer& t) { return t.fn == fn; }),
        list.end());
    // The old entry is gone by now, so a function has at most one timer, and 0 ms or a null
    // function adds none.
    if (ms != 0 && fn) list.push_back(Timer{fn, now_ms() + ms});
}

int term_timer_wait_ms() {
    const auto& list = timers().timers;
    if (list.empty()) return -1;
    int64_t first = list.front().due_ms;
    for (const Timer& t : list) first = std::min(first, t.due_ms);
    const int64_t left = first - now_ms();
    if (left <= 0) return 0;
    // A longer wait is cut to the largest int; the reader then wakes early, finds nothing due and
    // waits again.
    return left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
}

int term_timer_run_due() {
    int ran = 0;
    const int64_t now = now_ms();
    // A timer may arm timers: take the due ones off first.
    std::vector<term_timer_fn> due;
    auto& list = timers().timers;
    for (auto it = list.begin(); it != list.end();) {
        if (it->due_ms <= now) {
            due.push_back(it->fn);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    for (term_timer_fn fn : due) {
        fn();
        ++ran;
    }
    return ran;
}

void term_timer_set_clock(std::function<int64_t()> now) {
    timers().now = std::move(now);
}
