// The task meter on the real window system, offscreen: a pick over
// 100,000 messages run from the main frame shows the meter; while it runs
// a key typed at Stop and a click on the main window are lost, the meter's
// progress text repaints, and a click on Stop ends the pick (Cancel takes the meter down
// and lets it finish).  The folder's file is untouched either way.
#include "wingui/frames/taskmeter.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

#include <string>

#include "msgs/cmds/pick.h"
#include "msgs/folder/msg_group.h"
#include "qt_frames_fixture.h"
#include "shell/task_meter.h"
#include "shell/var_effects.h"
#include "wingui/items/winedit.h"

namespace {

constexpr int message_count = 100000;

std::string big_mailbox() {
    std::string text;
    text.reserve(size_t{message_count} * 110);
    for (int i = 0; i < message_count; ++i)
        text += "From a@example.org Mon Jan  1 00:00:00 2024\nFrom: a@example.org\nSubject: " +
                std::string(i % 10 == 0 ? "needle " : "hay ") + std::to_string(i) + "\n\nplain body\n\n";
    return text;
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(obj, e);
    }
};

void pressed(void* data, ItemFrame&) { ++*static_cast<int*>(data); }

class QtTaskMeter : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        register_pick_commands();
        register_task_meter_commands();
        windows_ = qt_front_end();
        windows_.task_meter = window_task_meter;
        windows_.task_meter_poll = window_task_meter_poll;
        outer_ = front_end_install(&windows_);
    }
    void TearDown() override {
        (void)front_end_install(outer_);
        QtFrames::TearDown();
    }
    FrontEnd windows_;
    const FrontEnd* outer_ = nullptr;
};

TEST_F(QtTaskMeter, StopEndsALongPickAndNothingElseGetsThrough) {
    struct Case {
        const char* name;
        bool stop;
        int status;
        int found;
    };
    const Case cases[] = {
        {"Stop", true, -1, 0},
        {"Cancel", false, 0, message_count / 10},
    };
    int main_presses = 0;
    QtFrame& main = Main([&](QtFrame& t) { (void)t.Button(*t.pane_parent, "Delete", pressed, &main_presses); });
    QWidget* main_button = item_widget(main.pane_parent->GetChild(0));
    const std::string big = dir.write("big", big_mailbox());
    ASSERT_EQ(cmd_line("folder " + big, nullptr), 0) << printed();
    const std::string before = ScratchDir::read(big);
    ASSERT_EQ(set_var("always_show_taskm"), 0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        var_words().intr_level = 1;
        UserSteps user;
        PaintCounter counter;
        int state_after_key = -1;
        user.Then(
            "the meter is up",
            [] {
                const OTaskMeterFrame* m = OTaskMeterFrame::Current();
                return m && m->IsShown() && item_widget(m->stop)->isVisible() && item_widget(m->stop)->isEnabled();
            },
            [&] {
                OTaskMeterFrame& m = *OTaskMeterFrame::Current();
                keep_screenshot(frame_widget(m), std::string("meter-") + c.name);
                item_widget(m.detail)->installEventFilter(&counter);
                QWidget* stop = item_widget(m.stop);
                stop->setFocus();
                QTest::keyClick(stop, Qt::Key_Space);
                state_after_key = m.stop_state;
                QTest::mouseClick(main_button, Qt::LeftButton);
            });
        user.Then(
            "the progress text repainted", [&] { return counter.paints > 0; },
            [&] {
                OTaskMeterFrame& m = *OTaskMeterFrame::Current();
                QTest::mouseClick(item_widget(c.stop ? m.stop : m.cancel), Qt::LeftButton);
            });
        // A stopped search says so: its warning is read and closed.
        if (c.stop)
            user.Then(
                "the warning is shown", [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                [] { qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->accept(); });
        boxes_shown().clear();
        msg_group result;
        ASSERT_TRUE(msg_group_init(result, message_count));
        main.MakeCurrent();
        const int status = cmd_line("pick -s needle", &result);
        EXPECT_TRUE(user.Finished()) << "the pick ended before the user's steps: " << user.done.size();
        EXPECT_EQ(state_after_key, TASKMETER_NONE) << "a key typed at Stop is lost";
        EXPECT_EQ(main_presses, 0) << "the main window takes no click meanwhile";
        EXPECT_EQ(status, c.status) << printed();
        EXPECT_EQ(boxes_shown().size(), c.stop ? 1u : 0u);
        EXPECT_EQ(msg_group_count(result), c.found);
        EXPECT_EQ(current_folder().mf_group.msg_cnt, message_count);
        EXPECT_EQ(ScratchDir::read(big), before);
        EXPECT_EQ(OTaskMeterFrame::Current(), nullptr);
        msg_group_free(result);
        run_deferred();
        pump_events();
    }
    // The filter is gone: the main window answers again.
    QTest::mouseClick(main_button, Qt::LeftButton);
    EXPECT_EQ(main_presses, 1);
}

}  // namespace
