// The task meter in the windows: where a long operation's progress goes,
// what the meter window shows of the engine's record, Stop and Cancel, and
// what its loop lets through while a command runs.
#include "wingui/frames/taskmeter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "custom/fetch_fixture.h"
#include "guiapi_fixture.h"
#include "msgs/folder/msg_group.h"
#include "shell/task_meter.h"
#include "shell/var_effects.h"
#include "wingui/items/edit.h"
#include "wingui/items/winedit.h"
#include "wingui/items/slider.h"
#include "wingui/items/static.h"
#include "wingui/items/statusbar.h"

namespace {

// A main frame with its status bar, as the main window has one.
class BarFrame : public TestFrame {
public:
    BarFrame() : TestFrame(FT_MAIN, FF_MDI_CHILD) {
        build = [](TestFrame& f) {
            (void)f.Add(NativeKind::button, "Delete", 801);
            (void)f.Add(NativeKind::edit, "", 802);
            f.CreateStatusBar("");
        };
    }
    [[nodiscard]] const OStatusBar& Bar() const { return *static_cast<const OStatusBar*>(status_bar); }
};

// `count` small messages, every tenth with "needle" in its subject.
std::string many_messages(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "From sender@example.com Mon Jan  1 09:00:00 2024\nFrom: sender@example.com\nSubject: " +
               std::string(i % 10 == 0 ? "needle " : "hay ") + std::to_string(i) + "\nMessage-Id: <big" +
               std::to_string(i) + "@test>\n\nBody line.\n\n";
    return out;
}

class TaskMeterTest : public GuiApiTest {
protected:
    void SetUp() override {
        GuiApiTest::SetUp();
        register_task_meter_commands();
    }
    BarFrame& MakeBarMain() { return MakeMainAs<BarFrame>(); }
    static OTaskMeterFrame* Meter() { return OTaskMeterFrame::Current(); }
    static bool MeterUp() { return Meter() && Meter()->IsShown(); }
    NativeWnd Control(const OFrame& f, int id) const {
        WinItem* item = f.root_pane->FindChildById(id);
        return item ? item->GetWnd() : 0;
    }
    std::string Slurp(const std::string& path) const {
        std::string text;
        if (FILE* fp = std::fopen(path.c_str(), "rb")) {
            char buf[65536];
            size_t n = 0;
            while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
            std::fclose(fp);
        }
        return text;
    }
};

// Without always_show_taskm the current frame's status bar takes the
// progress and no window is made; the variable, the record's window flag
// (task_meter -w) or a frame without a status bar bring the window.
TEST_F(TaskMeterTest, TheProgressGoesToTheStatusBarOrTheWindow) {
    struct Case {
        const char* name;
        bool always_show;
        bool status_bar;
        const char* start;
        bool window;
    };
    const Case cases[] = {
        {"the status bar", false, true, "task_meter -on Copying mail", false},
        {"always_show_taskm set", true, true, "task_meter -on Copying mail", true},
        {"the record asks for the window", false, true, "task_meter -w -on Copying mail", true},
        {"a frame without a status bar", false, false, "task_meter -on Copying mail", true},
    };
    BarFrame& main = MakeBarMain();
    TestFrame& plain = Shown(17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OFrame& current = c.status_bar ? static_cast<OFrame&>(main) : plain;
        current.MakeCurrent();
        ASSERT_EQ(cmd_line(c.always_show ? "set always_show_taskm" : "unset always_show_taskm", nullptr), 0);
        ASSERT_EQ(cmd_line(c.start, nullptr), 0);
        EXPECT_EQ(MeterUp(), c.window);
        EXPECT_EQ(main.Bar().progress_active, c.status_bar && !c.window);
        if (c.status_bar && !c.window) {
            EXPECT_EQ(main.Bar().gauge.text, "Copying mail");
        }
        if (c.window) {
            EXPECT_TRUE(fake.is_visible(Meter()->GetWnd()));
            EXPECT_EQ(Meter()->message->Text(), "Copying mail");
            EXPECT_EQ(Meter()->parent_frame, &current) << "the meter belongs to the frame the command runs in";
        }
        ASSERT_EQ(cmd_line("task_meter -off", nullptr), 0);
        EXPECT_FALSE(MeterUp()) << "the end of the task takes the meter down";
        EXPECT_EQ(Meter(), nullptr) << "and forgets it: the next task makes a new one";
        EXPECT_FALSE(main.Bar().progress_active);
        run_deferred();
    }
}

// Each flag of the record shows or offers one part of the meter; a value
// of -1 leaves the gauge as it was, a null text leaves the detail.
TEST_F(TaskMeterTest, TheRecordsFlagsShowThePartsOfTheMeter) {
    MakeMain();
    struct Case {
        const char* name;
        uint32_t flags;
        const char* text;
        int value;
        bool message, detail, gauge, stop, cancel;
        int gauge_value;
        const char* detail_text;
    };
    constexpr uint32_t up = METER_ACTIVE | METER_CHANGED;
    const Case cases[] = {
        {"a start: the message alone", up, nullptr, 0, true, false, false, false, false, 0, ""},
        {"an update offers Stop and Cancel", up | METER_PERCENT | METER_UPDATE, nullptr, 30, true, false, false, true,
         true, 30, ""},
        {"a text and the gauge", up | METER_TEXT | METER_SHOW_A | METER_PERCENT | METER_UPDATE, "Message 12", 40, true,
         true, true, true, true, 40, "Message 12"},
        {"-1 and no text keep what is shown", up | METER_TEXT | METER_SHOW_A | METER_PERCENT | METER_UPDATE, nullptr,
         -1, true, true, true, true, true, 40, "Message 12"},
        {"a listing that cannot be stopped", up | METER_TEXT | METER_SHOW_A | METER_UPDATE, "Listing", 70, true, true,
         true, false, true, 70, "Listing"},
    };
    OTaskMeterFrame& m = OTaskMeterFrame::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskMeterRecord r;
        r.flags = c.flags;
        r.message = "Searching";
        r.text = c.text;
        r.value = c.value;
        EXPECT_EQ(m.Update(r), 1);
        ASSERT_TRUE(m.IsShown());
        EXPECT_TRUE(fake.is_visible(m.GetWnd()));
        EXPECT_EQ((m.message->flags & WI_VISIBLE) != 0, c.message);
        EXPECT_EQ((m.detail->flags & WI_VISIBLE) != 0, c.detail);
        EXPECT_EQ((m.gauge->flags & WI_VISIBLE) != 0, c.gauge);
        EXPECT_EQ(fake.is_enabled(m.stop->GetWnd()), c.stop);
        EXPECT_EQ(fake.is_enabled(m.cancel->GetWnd()), c.cancel);
        EXPECT_EQ(m.gauge->GetValue(), c.gauge_value);
        EXPECT_EQ(fake.text(m.detail->GetWnd()), c.detail_text);
        EXPECT_EQ(m.message->Text(), "Searching");
    }
    EXPECT_GE(fake.geometry(m.GetWnd()).width(), 350) << "the meter is at least 350 pixels wide";
    EXPECT_EQ(fake.text(m.stop->GetWnd()), "Stop");
    EXPECT_EQ(fake.text(m.cancel->GetWnd()), "Cancel");
    // The meter bit cleared: the task ended (or was cancelled).
    TaskMeterRecord ended;
    EXPECT_EQ(m.Update(ended), 1);
    EXPECT_EQ(Meter(), nullptr);
    EXPECT_TRUE(OFrame::IsDeleted(&m));
}

// The meter is at least 350 pixels wide, and wider where its message
// needs it: a message is shown whole, never cut at the window's edge.
TEST_F(TaskMeterTest, TheMeterIsWideEnoughForItsMessage) {
    MakeMain();
    for (const std::string& message : {std::string("Sorting"), std::string(80, 'w')}) {
        SCOPED_TRACE(message);
        OTaskMeterFrame& m = OTaskMeterFrame::Get();
        TaskMeterRecord r;
        r.flags = METER_ACTIVE | METER_CHANGED;
        r.message = message;
        (void)m.Update(r);
        EXPECT_GE(fake.geometry(m.GetWnd()).width(), 350);
        EXPECT_GE(fake.geometry(m.message->GetWnd()).width(), fake.text_extent(m.message->GetWnd(), message).cx);
        (void)m.Update(TaskMeterRecord{});
        run_deferred();
    }
}

// While the meter is up only its two buttons answer: Stop makes the poll
// answer 1, Cancel 2; a click elsewhere beeps and does nothing, keys are
// lost wherever they are aimed.
TEST_F(TaskMeterTest, OnlyStopAndCancelGetThroughTheMetersLoop) {
    struct Case {
        const char* name;
        enum Target { stop, cancel, main_button, main_field, stop_key } target;
        int answer;
        int beeps;
        int lost;
    };
    const Case cases[] = {
        {"Stop", Case::stop, TASKMETER_STOP, 0, 0},
        {"Cancel", Case::cancel, TASKMETER_CANCEL, 0, 0},
        {"a click on the main window", Case::main_button, TASKMETER_NONE, 1, 1},
        {"a key for a field of the main window", Case::main_field, TASKMETER_NONE, 0, 1},
        {"a key for Stop", Case::stop_key, TASKMETER_NONE, 0, 1},
    };
    BarFrame& main = MakeBarMain();
    int main_commands = 0;
    main.on_update = [&](TestFrame&) { ++main_commands; };
    ASSERT_EQ(cmd_line("set always_show_taskm", nullptr), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(cmd_line("task_meter -on Fetching", nullptr), 0);
        ASSERT_TRUE(MeterUp());
        OTaskMeterFrame& m = *Meter();
        const int beeps = fake.beeps;
        const int dropped = fake.dropped;
        const int updates = main_commands;
        const size_t modes = fake.modes.size();
        switch (c.target) {
        case Case::stop: fake.post_click(m.stop->GetWnd()); break;
        case Case::cancel: fake.post_click(m.cancel->GetWnd()); break;
        case Case::main_button: fake.post_click(Control(main, 801)); break;
        case Case::main_field: fake.post_key(Control(main, 802), NativeKey{'X', 0, true, U"x"}); break;
        case Case::stop_key: fake.post_key(m.stop->GetWnd(), NativeKey{VK_SPACE, 0, true, U" "}); break;
        }
        EXPECT_EQ(gui_task_meter_poll(), c.answer);
        EXPECT_EQ(gui_task_meter_poll(), c.answer) << "the answer holds until the meter is shown again";
        EXPECT_EQ(fake.beeps - beeps, c.beeps);
        EXPECT_EQ(fake.dropped - dropped, c.lost);
        EXPECT_EQ(fake.text(Control(main, 802)), "");
        EXPECT_EQ(main_commands, updates);
        EXPECT_EQ(fake.modes.size(), modes) << "the meter's filter is gone after the poll";
        EXPECT_EQ(m.ExecCommand("folder", 0), -1) << "no command runs in the meter";
        ASSERT_EQ(cmd_line("task_meter -off", nullptr), 0);
        run_deferred();
    }
    // Told to wait, the poll returns once a button is pressed.
    ASSERT_EQ(cmd_line("task_meter -on Waiting", nullptr), 0);
    ASSERT_TRUE(MeterUp());
    fake.post_key(Meter()->stop->GetWnd(), NativeKey{VK_SPACE, 0, true, U" "});
    fake.post_click(Meter()->cancel->GetWnd());
    EXPECT_EQ(Meter()->PollStop(true), TASKMETER_CANCEL);
    ASSERT_EQ(cmd_line("task_meter -off", nullptr), 0);
}

// A long pick over a folder: Stop ends the command with an error and no
// result, the folder as it was; Cancel takes the meter down and lets the
// pick finish.  The meter is made first so the test can aim its click; the
// pick shows it again, and the click is delivered at its first poll.
TEST_F(TaskMeterTest, StopEndsALongPickAndCancelLetsItFinish) {
    struct Case {
        const char* name;
        bool stop;
        bool succeeds;
    };
    const Case cases[] = {
        {"Stop", true, false},
        {"Cancel", false, true},
    };
    // The records the windows are given, counted on their way.
    static int shows;
    FrontEnd counting = gui_front_end();
    counting.task_meter = [](const TaskMeterRecord& r) {
        ++shows;
        window_task_meter(r);
    };
    const FrontEnd* windows = front_end_install(&counting);
    constexpr int count = 100000;
    MakeBarMain();
    const std::string big = dir.write("big", many_messages(count));
    ASSERT_EQ(cmd_line("folder " + big, nullptr), 0) << seen().printed;
    const std::string before = Slurp(big);
    ASSERT_EQ(cmd_line("set always_show_taskm", nullptr), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        var_words().intr_level = 1;
        OTaskMeterFrame& m = OTaskMeterFrame::Get();
        fake.post_click(c.stop ? m.stop->GetWnd() : m.cancel->GetWnd());
        shows = 0;
        msg_group result;
        ASSERT_TRUE(msg_group_init(result, count));
        const int status = cmd_line("pick -s needle", &result);
        EXPECT_EQ(status, c.succeeds ? 0 : -1) << seen().printed;
        EXPECT_EQ(msg_group_count(result), c.succeeds ? count / 10 : 0);
        EXPECT_EQ(folder_state().current_folder->mf_group.msg_cnt, count);
        EXPECT_EQ(Slurp(big), before) << "the folder's file is untouched";
        EXPECT_EQ(Meter(), nullptr) << "no meter is left behind";
        EXPECT_EQ(task_meter_depth(), 0u);
        EXPECT_TRUE(fake.modes.empty());
        // Both end at the first poll: Stop the pick, Cancel the meter,
        // which no later progress brings back.
        EXPECT_LT(shows, 5);
        msg_group_free(result);
        run_deferred();
    }
    // The next long command has its meter with nothing pressed.
    var_words().intr_level = 1;
    shows = 0;
    msg_group again;
    ASSERT_TRUE(msg_group_init(again, count));
    EXPECT_EQ(cmd_line("pick -s needle", &again), 0);
    EXPECT_EQ(msg_group_count(again), count / 10);
    EXPECT_GE(shows, count) << "every step of the search reaches the meter";
    msg_group_free(again);
    (void)front_end_install(windows);
}

// A POP fetch of 2,000 messages from Dovecot: Stop, pressed while the
// fetch is under way, ends it with the messages fetched so far whole in
// the in-box and the rest still on the server; the next fetch brings the
// rest, nothing lost or doubled.  Cancel takes the meter down and the
// fetch goes on to its end.
TEST_F(TaskMeterTest, StopEndsAPopFetchWithNothingLost) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    struct Case {
        const char* name;
        bool stop;
    };
    const Case cases[] = {{"Stop", true}, {"Cancel", false}};
    constexpr int total = 2000;
    constexpr int press_at = 500;   // the meter's records before the press
    MakeBarMain();
    ASSERT_EQ(cmd_line("set always_show_taskm", nullptr), 0);
    // The button is pressed once the fetch has shown `press_at` records.
    static int shows;
    static bool press_stop;
    FrontEnd pressing = gui_front_end();
    pressing.task_meter = [](const TaskMeterRecord& r) {
        window_task_meter(r);
        if (++shows != press_at) return;
        if (OTaskMeterFrame* m = OTaskMeterFrame::Current())
            static_cast<NativeFake&>(native()).post_click((press_stop ? m->stop : m->cancel)->GetWnd());
    };
    const FrontEnd* windows = front_end_install(&pressing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FetchSetup f;
        ASSERT_TRUE(f.ok());
        f.deliver(fixture_messages(total));
        const std::string dumped = f.dump("server");
        ASSERT_FALSE(dumped.empty());
        var_words().intr_level = 1;
        shows = 0;
        press_stop = c.stop;
        bool failed = true;
        const int first = f.fetch(false, &failed);
        EXPECT_GE(shows, press_at);
        EXPECT_EQ(Meter(), nullptr);
        const std::string box = ScratchDir::read(f.inbox);
        if (c.stop) {
            EXPECT_GT(first, 0);
            EXPECT_LT(first, total);
            EXPECT_EQ(f.server.count(), total - first) << "what was not fetched stays on the server";
            // The in-box ends with the last line of a whole message.
            const size_t last = box.rfind("\nend of 0.");
            ASSERT_NE(last, std::string::npos);
            EXPECT_EQ(box.find('\n', last + 1), box.size() - 1);
            EXPECT_EQ(f.fetch(false, &failed), total - first);
        } else {
            EXPECT_EQ(first, total);
        }
        EXPECT_FALSE(failed) << seen().printed;
        EXPECT_EQ(f.server.count(), 0);
        EXPECT_EQ(f.oracle("compare", dumped), "") << "every message once, as the server had it";
        run_deferred();
    }
    (void)front_end_install(windows);
}

}  // namespace
