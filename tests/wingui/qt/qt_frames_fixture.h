#pragma once
// What the widget tests of the frames share: the one application of the
// test program (offscreen, see app_test.cpp), the real items and frames on
// the Qt window system, a front end that shows the engine's message boxes
// as Qt message boxes, a folder of three messages opened by the engine, a
// user's actions played step by step from inside whatever loop runs, and
// the screenshots kept in the test's output directory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "general/report.h"
#include "msgs/cmds/folder_cmd.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_list.h"
#include "platform/qt/qt_native.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "shell/refresh.h"
#include "shell/var_assign.h"
#include "support/outside_tool.h"
#include "wingui/frames/fldrdata.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/button.h"
#include "wingui/items/cmdids.h"
#include "wingui/items/item_state.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"

// The window system of the test program.
QtNative& qt();

// Waits, pumping events, until `cond` holds (at most a generous time, so
// that only a fault fails it).  QTRY_* report to a QTest run, not to gtest.
#define OV_SOON(cond) QTest::qWaitFor([&] { return static_cast<bool>(cond); }, 20000)
#define ASSERT_SOON(cond) ASSERT_TRUE(OV_SOON(cond)) << "never came true: " #cond
#define EXPECT_SOON(cond) EXPECT_TRUE(OV_SOON(cond)) << "never came true: " #cond

// The widget of a frame's window (for a child frame, its sub-window).
inline QWidget* frame_widget(const OFrame& f) { return f.window ? qt().widget(f.window->wnd) : nullptr; }
inline QWidget* item_widget(const WinItem* item) { return qt().widget(item->GetWnd()); }

// What the message boxes of the engine showed: "caption|text".
inline std::vector<std::string>& boxes_shown() {
    static std::vector<std::string> b;
    return b;
}

// What the engine printed, and the texts of its notes.
inline std::string& printed() {
    static std::string p;
    return p;
}

// The window program's routing of the engine's calls, in small: command
// lines and the selection go to the current frame, the wait cursor is the
// frames' own, and a message box is a Qt message box over the current
// frame's window (warnings and errors; the rest is printed).
inline const FrontEnd& qt_front_end() {
    static const FrontEnd table = [] {
        FrontEnd t = front_end_plain();
        t.kind = [] { return FrontEndKind::windows; };
        t.print = [](std::string_view text) { printed() += text; };
        t.message_box = [](int level, const char* text, void*) {
            if (level > MSG_WARNING) {
                printed() += text;
                return 1;
            }
            const char* caption = level == MSG_WARNING ? "Orvex 4.0 - Warning" : "Orvex 4.0 - Error";
            boxes_shown().push_back(std::string(caption) + "|" + text);
            OFrame* cur = OFrame::GetCurrent();
            return native().message_box(cur ? cur->GetWnd() : 0, text, caption, MB_OK | MB_ICONEXCLAMATION);
        };
        t.selected_msgs = []() -> std::optional<std::string> {
            OFrame* f = OFrame::GetCurrent();
            if (!f) return std::nullopt;
            return f->GetSelection();
        };
        t.window_cmd_line = frame_cmd_line;
        t.wait_cursor = window_wait_cursor;
        t.msgs_changed = [](msg_folder& f, const msg_group& g) { folder_data().MarkMsgs(f, g); };
        return t;
    }();
    return table;
}

// A field or a label: a native control with the item mix-in, as the edit
// and static items of the widget layer will be.
class Control : public WinItem, public NativeEvents {
public:
    Control(OManager& parent_manager, NativeKind kind, const std::string& text, int control_id = 0) {
        AssignItemId();
        NativeCreate c;
        c.kind = kind;
        c.text = text;
        c.control_id = control_id;
        if (kind == NativeKind::label) flags |= WI_NO_TABSTOP;
        parent_manager.AddChild(this, ADD_FILL_WIDTH);
        MakeWindow(parent_manager.GetWnd(), c, this);
    }
    NativeSize ComputePreferredSize(const SizeRequest&) override {
        const NativeKind k = native().kind(wnd);
        const int line = native().line_height(wnd);
        if (k == NativeKind::label) return {native().text_extent(wnd, native().text(wnd)).cx + 4, line + 4};
        return {native().text_extent(wnd, std::string(24, 'x')).cx, k == NativeKind::multiline ? 4 * line : line + 10};
    }
    void SetGeometry(const NativeRect& cell) override { native().set_geometry(wnd, ApplyMargins(cell)); }
    void Show(int show_command) override { native().show(wnd, show_command); }
    void on_destroy() override { wnd = 0; }
};

// A frame whose panes a test builds in a column (its pane parent).
class QtFrame : public OFrame {
public:
    explicit QtFrame(int frame_type, std::uint32_t extra_flags = 0, int resource = 500)
        : OFrame(frame_type, resource) {
        flags |= extra_flags;
        caption = "Frame " + std::to_string(frame_type);
    }
    void BuildPanes() override {
        CreateWindowObject();
        SetRootPane(new OFrameManager(this, WI_MANAGED | WI_VISIBLE, resource_id, window));
        pane_parent = new ORowColumn(root_pane, RC_VERTICAL);
        if (build) build(*this);
        WinItem::SetNextItemId(-1);
    }
    Control* Field(const std::string& text = {}, int control_id = 0, NativeKind kind = NativeKind::edit) {
        return new Control(*pane_parent, kind, text, control_id);
    }
    Control* Label(const std::string& text) { return new Control(*pane_parent, NativeKind::label, text); }
    // A push button item whose press runs `routine` with `data`, labelled.
    OButton* Button(OManager& in, const std::string& label, CommandRoutine routine, void* data) {
        const int cmd = command_ids().Allocate(routine, data);
        auto* b = new OButton(&in, 0, cmd, 0);
        b->SetText(label);
        b->InvalidatePreferredSize();
        return b;
    }

    // The frame's own commands (a control's notification that no command
    // id and no pane took).
    bool OnCmdMsg(int id, int code) override { return on_cmd ? on_cmd(id, code) : false; }

    std::function<void(QtFrame&)> build;
    std::function<bool(int id, int code)> on_cmd;
};

// The user's hand: steps played in order from a timer, so they run inside
// whatever loop is running then (a modal loop, a message box's).  Each
// step waits until its condition holds.
class UserSteps {
public:
    struct Step {
        std::string name;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    UserSteps() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (steps_.empty() || starting_) return;
            if (steps_.front().ready && !steps_.front().ready()) {
                // Never a hang: a step that never comes ends the steps,
                // and `stuck` ends what the test waits in.
                if (++waited_ < 4000) return;
                done.push_back("never came: " + steps_.front().name);
                steps_.clear();
                if (stuck) stuck();
                return;
            }
            waited_ = 0;
            Step s = std::move(steps_.front());
            steps_.pop_front();
            done.push_back(s.name);
            // The action may run a loop of its own (a message box), in
            // which the steps after it are played; Qt fires no timer again
            // inside its own handler, so the action runs from a timer of
            // its own.
            starting_ = true;
            QTimer::singleShot(0, &timer_, [this, act = std::move(s.act)] {
                starting_ = false;
                act();
            });
        });
    }
    void Then(std::string name, std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({std::move(name), std::move(ready), std::move(act)});
        timer_.start();
    }
    [[nodiscard]] bool Finished() const { return steps_.empty() && !starting_; }
    std::vector<std::string> done;   // the steps taken, and one that never came
    std::function<void()> stuck;

private:
    std::deque<Step> steps_;
    QTimer timer_;
    bool starting_ = false;
    int waited_ = 0;
};

// Delivers what is pending now.
inline void pump_events() {
    for (int i = 0; i < 100 && qt().pump(); ++i) {
    }
}

// Keeps a picture of `w` in the test's output directory, named for the
// test and `what`.
inline void keep_screenshot(QWidget* w, const std::string& what) {
    ASSERT_NE(w, nullptr);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = std::filesystem::path(OV_TEST_OUTPUT_DIR) / info->test_suite_name();
    std::filesystem::create_directories(dir);
    const std::string file = (dir / (std::string(info->name()) + "-" + what + ".png")).string();
    const QPixmap shot = w->grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromStdString(file))) << file;
}

inline std::string three_messages() {
    std::string out;
    for (const char* s : {"one", "two", "three"})
        out += std::string("From sender@example.com Mon Jan  1 09:00:00 2024\nFrom: sender@example.com\nSubject: ") + s +
               "\n\nBody.\n\n";
    return out;
}

class QtFrames : public ::testing::Test {
protected:
    void SetUp() override {
        boxes_shown().clear();
        printed().clear();
        gui_state_reset();
        item_state_reset();
        msgs_install();
        register_folder_cmd_commands();
        register_folder_cmds();
        previous_ = front_end_install(&qt_front_end());
        ov_engine().engine_flags |= EF_INTERACTIVE;
        const std::string mail = dir.path() + "/Mail";
        ASSERT_EQ(mkdir(mail.c_str(), 0700), 0);
        ASSERT_EQ(set_var("folder", "=", mail), 0);
        init_state().mailbox_path = dir.path() + "/inbox";
        const std::string box = dir.write("box", three_messages());
        ASSERT_EQ(cmd_line("folder -N " + box, nullptr), 0);
    }

    void TearDown() override {
        GuiState& g = gui_state();
        g.exiting = true;
        frame_db().CloseAll();
        const std::list<OFrame*> left = g.frames;
        for (OFrame* f : left) delete f;
        run_deferred();
        DestroyMainMdiWindow();
        front_end_install(previous_);
        gui_state_reset();
        item_state_reset();
        // Whatever the windows left queued goes before the next test.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // A top-level frame of `type`, built and shown, its window active.
    QtFrame& Shown(QtFrame* f) {
        f->Show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame_widget(*f))) << "the frame's window is not active";
        return *f;
    }

    // The main window, and the main frame shown in it, built by `build`.
    QtFrame& Main(std::function<void(QtFrame&)> build = nullptr) {
        (void)CreateMainMdiWindow();
        auto* m = new QtFrame(FT_MAIN, FF_MDI_CHILD, 400);
        m->build = std::move(build);
        gui_state().main_frame = m;
        m->Show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(qt().widget(gui_state().main_window->wnd)));
        return *m;
    }

    ScratchDir dir;
    const FrontEnd* previous_ = nullptr;
};
