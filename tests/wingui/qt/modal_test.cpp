// The modal loop on the real window system, run by a command: the modal
// frame takes commands while the command around it keeps the wait cursor
// on, input for every other window is thrown away (a press there beeps),
// a message box inside the loop takes the user's answer, and the loop ends
// by the frame's own button, by Escape or by the window's close box, with
// the counts and the cursor of the command around it put back.
#include <gtest/gtest.h>

#include <QCursor>
#include <QMessageBox>

#include "qt_frames_fixture.h"

namespace {

std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

void record_press(void* data, ItemFrame&) { events().push_back(static_cast<const char*>(data)); }

// What the command run inside the modal loop saw.
struct Inside {
    bool ran = false;
    int answer = 0;
    bool periodic_check_may_run = true;
} inside;

QtFrame* dialog = nullptr;

int t_warn(int, strvec&, msg_group*) {
    inside.ran = true;
    inside.periodic_check_may_run = PeriodicCheckMayRun();
    inside.answer = error_message(MSG_WARNING, "Nothing to sort.");
    return 0;
}

void run_warn(void*, ItemFrame& frame) { (void)static_cast<OFrame&>(frame).ExecCommand("t_warn", 0); }

void press_ok(void*, ItemFrame& frame) {
    auto& f = static_cast<OFrame&>(frame);
    f.modal_result = 7;
    (void)f.Close();
}

// Opens the modal frame and runs it to its end; its result is the status.
int t_modal(int, strvec&, msg_group*) {
    dialog = new QtFrame(28, FF_MODAL | FF_HIDE_ON_CLOSE, 520);
    dialog->build = [](QtFrame& t) {
        (void)t.Field("in the dialog", 702);
        (void)t.Button(*t.pane_parent, "&Warn", run_warn, nullptr);
        (void)t.Button(*t.pane_parent, "OK", press_ok, nullptr);
    };
    dialog->Show();
    return dialog->window->RunModalLoop();
}

// The windows' own "dialog -close" in small: the current frame closes.
int t_dialog(int argc, strvec& argv, msg_group*) {
    if (argc == 2 && argv[1] == "-close") (void)OFrame::GetCurrent()->Close();
    return 0;
}

class Modal : public QtFrames {
protected:
    void SetUp() override {
        QtFrames::SetUp();
        events().clear();
        inside = {};
        dialog = nullptr;
        static const CommandEntry rows[] = {{"t_warn", t_warn, 0}, {"t_modal", t_modal, 0}, {"dialog", t_dialog, 0}};
        register_commands(rows);
    }
    [[nodiscard]] static bool DialogUp() {
        return dialog && dialog->window && qt().is_visible(dialog->window->wnd) &&
               QApplication::activeWindow() == frame_widget(*dialog);
    }
    [[nodiscard]] static QMessageBox* BoxUp() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible() ? box : nullptr;
    }
    [[nodiscard]] static QWidget* DialogButton(int i) {
        return item_widget(dialog->pane_parent->GetChild(i));
    }
};

TEST_F(Modal, TheLoopTakesInputForItsFrameOnlyAndEndsAsTheUserEndsIt) {
    static char out[] = "out pressed";
    Control* main_field = nullptr;
    QtFrame& main = Main([&](QtFrame& t) {
        main_field = t.Field("main");
        (void)t.Button(*t.pane_parent, "Out", record_press, out);
    });
    QWidget* out_button = item_widget(main.pane_parent->GetChild(1));
    QWidget* main_window = qt().widget(gui_state().main_window->wnd);

    struct Ending {
        const char* name;
        std::function<void()> act;
        int result;
    };
    const Ending endings[] = {
        {"the frame's own button", [] { QTest::mouseClick(DialogButton(2), Qt::LeftButton); }, 7},
        {"Escape", [] { QTest::keyClick(frame_widget(*dialog)->windowHandle(), Qt::Key_Escape); }, 1},
        {"the close box", [] { frame_widget(*dialog)->close(); }, 1},
    };
    bool first = true;
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        inside = {};
        events().clear();
        boxes_shown().clear();
        int beeps = qt().beeps();
        QString box_text, box_title;
        UserSteps user;
        user.Then("the dialog is up", DialogUp, [&] {
            if (first) {
                keep_screenshot(frame_widget(*dialog), "dialog");
                keep_screenshot(main_window, "main");
            }
            beeps = qt().beeps();
            QTest::mouseClick(out_button, Qt::LeftButton);
            QTest::keyClick(main_window->windowHandle(), Qt::Key_X);
        });
        user.Then("a command in the dialog", DialogUp, [] { QTest::mouseClick(DialogButton(1), Qt::LeftButton); });
        user.Then("the box it shows is answered", [] { return BoxUp() != nullptr; }, [&] {
            QMessageBox* box = BoxUp();
            box_text = box->text();
            box_title = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Return);
        });
        user.stuck = [] {
            if (QMessageBox* box = BoxUp()) box->reject();
            if (dialog) dialog->flags |= FF_END_MODAL;
        };
        // (The offscreen platform activates no window when the box goes, as
        // a window manager would: the user's hand goes to the dialog.)
        user.Then("the dialog ends", [] { return !BoxUp() && inside.ran && qt().is_visible(dialog->window->wnd); },
                  e.act);

        EXPECT_EQ(main.ExecCommand("t_modal", 0), e.result);
        EXPECT_EQ(user.done.size(), 4u);
        EXPECT_TRUE(user.Finished() && user.done.back() == "the dialog ends") << testing::PrintToString(user.done);
        first = false;

        EXPECT_TRUE(events().empty()) << "the press outside the dialog was thrown away";
        EXPECT_EQ(qt().beeps(), beeps + 1) << "and beeped";
        EXPECT_EQ(native().text(main_field->GetWnd()), "main") << "keys for the main window too";
        EXPECT_TRUE(inside.ran) << "the dialog took a command while the outer one runs";
        EXPECT_FALSE(inside.periodic_check_may_run) << "the periodic check still waits for the outer command";
        EXPECT_EQ(inside.answer, ID_OK);
        EXPECT_EQ(box_text, "Nothing to sort.");
        EXPECT_EQ(box_title, "Orvex 4.0 - Warning");
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_SOON(!qt().is_visible(dialog->window->wnd));
        EXPECT_EQ(gui_state().modal_window, nullptr);
        EXPECT_EQ(gui_state().busy_count, 0);
        EXPECT_EQ(gui_state().command_depth, 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(PeriodicCheckMayRun());
    }
    // After the loop the input is everyone's again.
    QTest::mouseClick(out_button, Qt::LeftButton);
    EXPECT_EQ(events(), std::vector<std::string>{"out pressed"});
}

}  // namespace
