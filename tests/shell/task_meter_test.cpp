// The task meter: which operations it shows, how nested operations and a
// skipped end are handled, Stop and Cancel, and the task_meter command.
#include "shell/task_meter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/task.h"
#include "shell/var_effects.h"
#include "support/gui_fake.h"
#include "support/meter_calls.h"

namespace {

class TaskMeter : public ::testing::Test {
protected:
    void SetUp() override {
        register_task_meter_commands();
        MeterCalls& h = meter;
        h.show = [this](const TaskMeterRecord& r) {
            // A record with an empty message is the meter being taken down.
            std::string line = r.message.empty() ? "down" : r.message;
            if (r.text) line += " text=" + std::string(r.text);
            // The number appears only on updates: a start gives "Loading", an update to 20 gives
            // "Loading 20".
            if (r.flags & METER_UPDATE) line += " " + std::to_string(r.value);
            if (!r.message.empty() && !(r.flags & METER_ACTIVE)) line += " hidden";
            shown.push_back(line);
        };
        // An empty queue answers 0, which lets the operation go on, so tests that do not care
        // about the buttons need no answers.
        h.poll = [this] { return answers.empty() ? 0 : next_answer(); };
    }
    int next_answer() {
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::vector<std::string> shown;
    std::vector<int> answers;  // what the meter's poll answers, in turn
    GuiFake gui;
    MeterCalls meter;  // after gui: its table is the recording one
};

TEST_F(TaskMeter, NothingIsShownAtMinusOne) {
    {
        TaskScope t(TASK_START, "Loading", 50);
        EXPECT_FALSE(t.update(TASK_TEXT, "half", 50));
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(task_meter_depth(), 0U);
}

TEST_F(TaskMeter, ImportantOperationsShowAndNestedOnesFollow) {
    // With the level at 3, "Loading" (10) is shown and "Minor" (1) is not.
    var_words().intr_level = 3;
    {
        TaskScope outer(TASK_START, "Loading", 10);
        (void)outer.update(0, nullptr, 20);
        {
            TaskScope minor(TASK_START, "Minor", 1);  // below the level: shows nothing itself
            (void)minor.update(0, nullptr, 50);
            TaskScope quiet(TASK_START | TASK_QUIET, nullptr, 0);
            // Only "Loading" and "Minor" are counted; the quiet operation adds no level, although
            // its end still causes a display.
            EXPECT_EQ(task_meter_depth(), 2U);
        }
        (void)outer.update(TASK_TEXT, "nearly", 90);
    }
    // The end of the quiet operation shows the entry then on top again.
    EXPECT_EQ(shown, (std::vector<std::string>{"Loading", "Loading 20", "Minor", "Loading 20",
                                               "Loading text=nearly 90", "down"}))
        << ::testing::PrintToString(shown);
}

// The second argument is the nesting level. An end names the level that is to remain, so ending at
// 1 from a depth of 3 drops "three" and "two" together and shows "one" again; ending at 0 takes
// the meter down.
TEST_F(TaskMeter, AnEndSkippingLevelsPopsThemAll) {
    var_words().intr_level = 0;
    (void)uitaskm_update(TASK_START, 1, "one", 5);
    (void)uitaskm_update(TASK_START, 2, "two", 5);
    (void)uitaskm_update(TASK_START, 3, "three", 5);
    EXPECT_EQ(task_meter_depth(), 3U);
    (void)uitaskm_update(TASK_END, 1, nullptr, 0);
    EXPECT_EQ(task_meter_depth(), 1U);
    EXPECT_EQ(shown.back(), "one");
    (void)uitaskm_update(TASK_END, 0, nullptr, 0);
    EXPECT_EQ(task_meter_depth(), 0U);
    EXPECT_EQ(shown.back(), "down");
}

TEST_F(TaskMeter, StopSetsTheStopBit) {
    var_words().intr_level = 0;
    // One answer for each update: the first lets it go on, the second is Stop. The start itself
    // must not use up an answer.
    answers = {0, 1};
    TaskScope t(TASK_START, "Searching", 5);
    EXPECT_FALSE(t.update(0, nullptr, 10));
    EXPECT_TRUE(t.update(0, nullptr, 20));
    EXPECT_TRUE(ov_engine().engine_flags & EF_STOP);
}

TEST_F(TaskMeter, CancelHidesTheMeterForTheEnclosingOperations) {
    var_words().intr_level = 0;
    {
        TaskScope outer(TASK_START, "Outer", 5);
        {
            TaskScope inner(TASK_START, "Inner", 5);
            // 2 is Cancel. It hides the meter but does not stop the work, so the update still
            // returns false and EF_STOP stays clear.
            answers = {2};
            EXPECT_FALSE(inner.update(0, nullptr, 10));
        }
        // Drops the lines from before the cancel, so that the check below concerns only the outer
        // operation's update.
        shown.clear();
        (void)outer.update(0, nullptr, 60);
        EXPECT_TRUE(shown.empty());
        // An operation started later shows again.
        TaskScope later(TASK_START, "Later", 5);
        EXPECT_EQ(shown, std::vector<std::string>{"Later"});
    }
    EXPECT_FALSE(ov_engine().engine_flags & EF_STOP);
}

TEST_F(TaskMeter, TheCommand) {
    struct Case {
        const char* line;
        int result;
        std::vector<std::string> shown;
    };
    // The rows depend on their order, because the meter stays up from one command to the next: "-c
    // step" updates the operation that the first row opened, and "-off" closes it. Turning the
    // meter on gives two lines, the start and then an update to 2. Without a text the message is
    // "Working...". The refused forms return -1 and show nothing.
    const Case cases[] = {
        {"task_meter -on Working hard", 0, {"Working hard", "Working hard text=Working hard 2"}},
        {"task_meter -c step", 0, {"Working hard text=step 2"}},
        {"task_meter -off", 0, {"down"}},
        {"task_meter -w", 0, {"Working...", "Working... 2"}},
        {"task_meter -off", 0, {"down"}},
        {"task_meter -on -c x", -1, {}},
        {"task_meter", -1, {}},
        {"task_meter -oops", -1, {}},
        {"task_meter -n", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        shown.clear();
        EXPECT_EQ(cmd_line(c.line, nullptr), c.result);
        EXPECT_EQ(shown, c.shown) << ::testing::PrintToString(shown);
        // The level must read -1 after every command, also after those that have just shown the
        // meter.
        EXPECT_EQ(var_words().intr_level, -1);
    }
}

}  // namespace
