// The interruptible-operation stack and the interrupt signal.
#include "shell/task.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>

#include "general/except.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "support/gui_fake.h"

namespace {

// Exercises the operation stack with real signals. The fixture installs marker handlers for SIGINT
// and SIGQUIT, the first start replaces them, and after every test TearDown checks that the stack
// is empty and the markers are back. An interrupt is only recorded by the handler; the next update
// acts on it by returning true, and the stop bit then lasts until a new start or the last end.
void marker_int(int) {}
// Distinct from marker_int, so that a handler put back on the wrong signal is noticed.
void marker_quit(int) {}

// Makes every variable look unset to the message code.
const char* no_vars(const char*) {
    return nullptr;
}

void (*handler_of(int signal))(int) {
    // With a null new action sigaction only reports the current one and changes nothing.
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

int longop_polls = 0;
bool longop_stopped = false;
int after_runs = 0;

// A long operation that is interrupted after its start, as by a user's ^C.
int longop(int, strvec&, msg_group*) {
    TaskScope op(TASK_START, "working", 100);
    // raise returns after the handler has run, so the interrupt is already recorded when the first
    // update polls.
    std::raise(SIGINT);
    longop_stopped = false;
    // The bound ends the loop even if the interrupt is never noticed; dividing by 10 keeps the
    // percentage within 0 to 100.
    for (longop_polls = 1; longop_polls <= 1000; ++longop_polls) {
        if (op.update(0, nullptr, longop_polls / 10)) {
            longop_stopped = true;
            break;
        }
    }
    // Returns 0 even when stopped: the interrupt ends this operation, not the command list.
    return 0;
}
int after(int, strvec&, msg_group*) {
    ++after_runs;
    return 0;
}
CommandEntry rows[] = {{"t_longop", longop, 0}, {"t_after", after, 0}};

class Task : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears flags such as EF_STOP that an earlier test may have left.
        ov_engine() = EngineState{};
        msgout_set_var_lookup(no_vars);
        ASSERT_EQ(ov_tasks().depth, 0);
        struct sigaction act {};
        sigemptyset(&act.sa_mask);
        act.sa_handler = marker_int;
        // Keeps the action in force before the test, which TearDown puts back.
        sigaction(SIGINT, &act, &saved_int_);
        act.sa_handler = marker_quit;
        sigaction(SIGQUIT, &act, &saved_quit_);
    }
    void TearDown() override {
        // The test body's scopes are gone by now, so any depth left is an unbalanced start. The
        // handler checks must come before the restoring calls, which take the markers away.
        EXPECT_EQ(ov_tasks().depth, 0);
        EXPECT_EQ(handler_of(SIGINT), marker_int);
        EXPECT_EQ(handler_of(SIGQUIT), marker_quit);
        sigaction(SIGINT, &saved_int_, nullptr);
        sigaction(SIGQUIT, &saved_quit_, nullptr);
        msgout_set_var_lookup(nullptr);
    }

private:
    struct sigaction saved_int_ = {};
    struct sigaction saved_quit_ = {};
};

TEST_F(Task, SixteenOperationsOpenAndEndBalanced) {
    for (int i = 0; i < task_max_depth; ++i) {
        // The fourth start passes no text, to bring out the default message checked below.
        EXPECT_EQ(task_progress(TASK_START | TASK_TEXT, i == 3 ? nullptr : "step", 10), 0);
        EXPECT_NE(handler_of(SIGINT), marker_int);
        EXPECT_NE(handler_of(SIGQUIT), marker_quit);
    }
    EXPECT_EQ(ov_tasks().depth, task_max_depth);
    EXPECT_EQ(ov_tasks().messages[0], "step");
    EXPECT_EQ(ov_tasks().messages[3], "Working...");                   // the default text
    EXPECT_EQ(task_progress(TASK_UPDATE | TASK_TEXT, "more", 50), 0);  // an update at 16 is fine
    for (int i = 0; i < task_max_depth; ++i) EXPECT_EQ(task_progress(TASK_END, nullptr, 0), 0);
    EXPECT_EQ(ov_tasks().last_depth, 0);
    EXPECT_FALSE(ov_engine().engine_flags & EF_STOP);
    EXPECT_EQ(ov_tasks().messages[0], "");
}

TEST_F(Task, SeventeenthStartIsFatalAndLeavesTheSignalsAsTheyWere) {
    GuiFake gui;
    for (int i = 0; i < task_max_depth; ++i) task_progress(TASK_START, "step", 0);
    // The fatal exit arrives as FakeExit. TearDown then requires depth 0 and the marker handlers,
    // so the failing start has to unwind all sixteen open operations itself.
    EXPECT_THROW(task_progress(TASK_START, "one too many", 0), FakeExit);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].text, "too many operations in progress at once (at most 16)");
    EXPECT_EQ(gui.rec().exits, std::vector<int>{1});
    // Ends arriving late (from the operations' own scopes) change nothing.
    EXPECT_EQ(task_progress(TASK_END, nullptr, 0), 0);
}

TEST_F(Task, ScopeClosesItsOperationWhenAnExceptionPasses) {
    try {
        // The last argument is what the scope passes when it closes, so that a quiet start gets a
        // quiet end.
        TaskScope outer(TASK_START | TASK_QUIET, "outer", 0, TASK_END | TASK_QUIET);
        TaskScope inner(TASK_START, "inner", 0);
        EXPECT_EQ(ov_tasks().depth, 2);
        // Unwinding closes inner and then outer before the handler below runs; TearDown checks
        // that nothing stayed open.
        except_Raise("dpipe_err_Closed", "copy");
    } catch (const except_error& e) {
        EXPECT_EQ(e.name(), "dpipe_err_Closed");
    }
}

TEST_F(Task, StopBitLastsUntilTheNextStartOrTheLastEnd) {
    EXPECT_EQ(task_progress(TASK_START, "outer", 0), 0);
    ov_engine().engine_flags |= EF_STOP;  // the task meter's Stop button
    EXPECT_EQ(task_progress(TASK_UPDATE, nullptr, 5), 1);
    // Polling does not clear the bit, so a second update reports the stop again.
    EXPECT_EQ(task_progress(TASK_UPDATE, nullptr, 6), 1);
    EXPECT_EQ(task_progress(TASK_START | TASK_QUIET, "inner", 0), 0);  // a start clears it
    ov_engine().engine_flags |= EF_STOP;
    EXPECT_EQ(task_progress(TASK_END | TASK_QUIET, nullptr, 0), 1);  // not the last end
    // The last end returns 0 and clears the bit, so a stop does not leak into the next operation.
    EXPECT_EQ(task_progress(TASK_END, nullptr, 0), 0);
    EXPECT_FALSE(ov_engine().engine_flags & EF_STOP);
}

TEST_F(Task, InterruptIsRecordedAndActedOnAtTheNextPoll) {
    TaskScope op(TASK_START, "load", 0);
    std::raise(SIGINT);
    EXPECT_FALSE(ov_engine().engine_flags & EF_STOP);  // the handler only recorded it
    EXPECT_TRUE(op.update(0, nullptr, 10));
    // The recorded signal has become the stop bit, which stays set without a second interrupt.
    EXPECT_TRUE(op.update(0, nullptr, 20));

    // Between the commands of a list an interrupt stops nothing.
    TaskScope inner(TASK_START, "open", 0);  // clears the stop bit
    ov_engine().engine_flags |= EF_IN_LIST;
    std::raise(SIGQUIT);
    EXPECT_FALSE(inner.update(0, nullptr, 10));
    ov_engine().engine_flags &= ~EF_IN_LIST;
}

TEST_F(Task, InterruptedOperationEndsAndTheCommandLineGoesOn) {
    for (CommandEntry& row : rows) add_command(&row);
    // The counter is a global and keeps its value between runs.
    after_runs = 0;
    EXPECT_EQ(cmd_line("t_longop; t_after", nullptr), 0);
    EXPECT_TRUE(longop_stopped);
    // One poll is enough, since the signal was raised before the loop began.
    EXPECT_EQ(longop_polls, 1);
    EXPECT_EQ(after_runs, 1);
    // The end of the interrupted operation, the last one open, has cleared the bit.
    EXPECT_FALSE(ov_engine().engine_flags & EF_STOP);
}

}  // namespace
