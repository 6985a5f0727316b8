// The counted wait cursor on the real window system: a command that runs
// three seconds without pumping leaves the user's input queued; when the
// cursor goes off, the clicks queued meanwhile are thrown away and the keys
// typed meanwhile arrive, in their order, where they were typed.
#include <gtest/gtest.h>

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include <chrono>
#include <thread>

#include "qt_frames_fixture.h"

namespace {

std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

void record_press(void* data, ItemFrame&) { events().push_back(static_cast<const char*>(data)); }

// What the busy command saw while it ran.
struct Inside {
    int busy_count = -1;
    bool wait_cursor = false;
} inside;

// Works for three seconds without pumping.
int t_busy(int, strvec&, msg_group*) {
    events().push_back("busy begins");
    inside.busy_count = gui_state().busy_count;
    inside.wait_cursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    events().push_back("busy ends");
    return 0;
}


// Input as the window system queues it: keys to the window (which hands
// them to its focus), presses to the widget under the pointer.
void post_key(QObject* w, Qt::Key key, const QString& text = {}) {
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

void post_click(QWidget* target) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const QPointF global = target->mapToGlobal(at);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
}

class Busy : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        events().clear();
        inside = {};
        static const CommandEntry rows[] = {{"t_busy", t_busy, 0}};
        register_commands(rows);
    }
};

void run_busy(void*, ItemFrame& frame) {
    (void)static_cast<OFrame&>(frame).ExecCommand("t_busy", 0);
    events().push_back("command returned");
}

TEST_F(Busy, ClicksDuringABusyCommandAreLostAndKeysTypedMeanwhileArriveAfterwards) {
    static char other[] = "other pressed", far[] = "far pressed";
    QtFrame& main = Main([&](QtFrame& t) { (void)t.Button(*t.pane_parent, "Far", record_press, far); });
    QWidget* far_button = item_widget(main.pane_parent->GetChild(0));
    Control* field = nullptr;
    OButton *button = nullptr, *busy = nullptr;
    auto* f = new QtFrame(28);
    f->build = [&](QtFrame& t) {
        field = t.Field("", 701);
        button = t.Button(*t.pane_parent, "Other", record_press, other);
        busy = t.Button(*t.pane_parent, "Busy", run_busy, nullptr);
    };
    // Return in the field runs the busy command in the field's frame.
    f->on_cmd = [f](int id, int code) {
        if (id != 701 || code != NC_ACCEPT) return false;
        run_busy(nullptr, *f);
        return true;
    };
    Shown(f);
    QWidget* other_button = item_widget(button);
    QWindow* window = frame_widget(*f)->windowHandle();
    // Before anything is queued, a click is a click.
    QTest::mouseClick(other_button, Qt::LeftButton);
    ASSERT_EQ(events(), std::vector<std::string>{"other pressed"});

    struct Case {
        const char* name;
        bool by_return;   // else by a click on the Busy button
    };
    for (const Case c : {Case{"started by Return queued before the input", true},
                         Case{"started by a click on a button", false}}) {
        SCOPED_TRACE(c.name);
        events().clear();
        inside = {};
        native().set_text(field->GetWnd(), "");
        field->SetFocus();
        ASSERT_SOON(native().focus() == field->GetWnd());
        // Keys go to the window, which hands them to its focus; after a
        // click on a button the focus is the button's, so they are typed
        // into the field itself.
        auto type = [&](Qt::Key k, const char* text) {
            if (c.by_return) post_key(window, k, text);
            else post_key(item_widget(field), k, text);
        };
        if (c.by_return) post_key(window, Qt::Key_Return, "\r");
        // While the command runs: clicks on a button of its frame and of
        // the main window, keys typed into the field.
        post_click(other_button);
        post_click(far_button);
        type(Qt::Key_A, "a");
        post_click(other_button);
        type(Qt::Key_B, "b");
        type(Qt::Key_C, "c");
        if (!c.by_return) {
            // The user's click, through the window system: it runs the
            // command at once, with the input above still queued.
            QTest::mouseClick(item_widget(busy), Qt::LeftButton);
            field->SetFocus();
        }
        ASSERT_SOON(!events().empty() && events().back() == "command returned")
            << testing::PrintToString(events()) << " text " << native().text(field->GetWnd());
        pump_events();
        if (c.by_return) keep_screenshot(frame_widget(*f), "after");

        EXPECT_EQ(events(), (std::vector<std::string>{"busy begins", "busy ends", "command returned"}))
            << "no click reached a button, during the command or after it";
        EXPECT_EQ(native().text(field->GetWnd()), "abc") << "the keys arrived afterwards, in order";
        EXPECT_EQ(native().focus(), field->GetWnd()) << "no thrown-away click took the focus";
        EXPECT_EQ(inside.busy_count, 1);
        EXPECT_TRUE(inside.wait_cursor) << "the hourglass while the command ran";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the arrow again";
        EXPECT_EQ(gui_state().busy_count, 0);
        EXPECT_EQ(gui_state().command_depth, 0);

        // The input is everyone's again.
        QTest::keyClick(window, Qt::Key_D);
        EXPECT_EQ(native().text(field->GetWnd()), "abcd");
        QTest::mouseClick(other_button, Qt::LeftButton);
        EXPECT_EQ(events().back(), "other pressed");
    }

    // A click that reaches a frame while the cursor is on (were anything
    // to pump) is swallowed by the frame.
    events().clear();
    window_wait_cursor(true);
    QTest::mouseClick(other_button, Qt::LeftButton);
    QTest::mouseClick(far_button, Qt::LeftButton);
    window_wait_cursor(false);
    pump_events();
    EXPECT_TRUE(events().empty()) << testing::PrintToString(events());
}

}  // namespace
