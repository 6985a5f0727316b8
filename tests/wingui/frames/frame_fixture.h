#pragma once
// What the frames' tests share: the window system in memory, a front end
// that routes the engine's window calls to the frames as the window
// program's does, test frames built from small controls, and a folder of
// five messages in a scratch directory opened by the engine.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "msgs/cmds/folder_cmd.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/cmds/pick.h"
#include "msgs/cmds/status_cmds.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_flags.h"
#include "msgs/folder/msg_list.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/echo_cmds.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/functions.h"
#include "shell/init.h"
#include "shell/refresh.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"
#include "support/native/native_fake.h"
#include "support/outside_tool.h"
#include "wingui/frames/fldrdata.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/item_state.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"

// What the test front end saw.
struct SeenByFrontEnd {
    std::vector<std::string> boxes;   // "level|text" of each message box
    std::string printed;
};

inline SeenByFrontEnd& seen() {
    static SeenByFrontEnd s;
    return s;
}

// The window program's routing of the engine's calls, in small: the
// selection and the command lines go to the current frame, the notices of
// changed messages to the folder display data.
inline const FrontEnd& frames_front_end() {
    static const FrontEnd table = [] {
        FrontEnd t = front_end_plain();
        t.kind = [] { return FrontEndKind::windows; };
        t.print = [](std::string_view text) { seen().printed += text; };
        t.message_box = [](int level, const char* text, void*) {
            seen().boxes.push_back(std::to_string(level) + "|" + text);
            return 1;
        };
        t.selected_msgs = []() -> std::optional<std::string> {
            OFrame* f = OFrame::GetCurrent();
            if (!f) return std::nullopt;
            return f->GetSelection();
        };
        t.window_cmd_line = frame_cmd_line;
        t.wait_cursor = window_wait_cursor;
        t.msgs_changed = [](msg_folder& f, const msg_group& g) { folder_data().MarkMsgs(f, g); };
        t.msg_range_changed = [](msg_folder& f, int from, int to) {
            OMsgGroup g(to + 1);
            for (int i = from; i <= to; ++i) g.Add(i);
            folder_data().MarkMsgs(f, g.GetGroup());
        };
        return t;
    }();
    return table;
}

// A control of the fake window system in a frame's pane parent.
class TestControl : public WinItem {
public:
    TestControl(OManager& parent, NativeKind kind, const std::string& text, int control_id) {
        NativeCreate c;
        c.kind = kind;
        c.text = text;
        c.control_id = control_id;
        id = control_id;
        MakeWindow(parent.GetWnd(), c, nullptr);
        parent.AddChild(this, 0);
    }
    NativeSize ComputePreferredSize(const SizeRequest&) override {
        return {static_cast<int>(8 * native().text(wnd).size()) + 16, 24};
    }
    void SetGeometry(const NativeRect& cell) override { native().set_geometry(wnd, ApplyMargins(cell)); }
    void Show(int show_command) override { native().show(wnd, show_command); }
};

// A frame whose panes a test builds; it counts its updates.
class TestFrame : public OFrame {
public:
    explicit TestFrame(int frame_type, std::uint32_t extra_flags = 0, int resource = 500)
        : OFrame(frame_type, resource) {
        flags |= extra_flags;
        caption = "Frame " + std::to_string(frame_type);
    }
    // The root with one column of controls as its main pane.
    void BuildPanes() override {
        CreateWindowObject();
        SetRootPane(new OFrameManager(this, WI_MANAGED | WI_VISIBLE, resource_id, window));
        pane_parent = new ORowColumn(root_pane, RC_VERTICAL);
        if (build) build(*this);
    }
    void UpdateDisplay(std::uint32_t bits) override {
        OFrame::UpdateDisplay(bits);
        update_bits.push_back(bits);
        if (on_update) on_update(*this);
    }
    [[nodiscard]] bool OwnsFrameType(int frame_type) const override {
        return owns.empty() ? OFrame::OwnsFrameType(frame_type)
                            : std::find(owns.begin(), owns.end(), frame_type) != owns.end();
    }
    TestControl* Add(NativeKind kind, const std::string& text, int control_id) {
        return new TestControl(*pane_parent, kind, text, control_id);
    }

    std::function<void(TestFrame&)> build;
    std::function<void(TestFrame&)> on_update;
    std::vector<std::uint32_t> update_bits;
    std::vector<int> owns;
};

inline std::string five_messages() {
    std::string out;
    const char* subjects[] = {"echo", "delta", "charlie", "bravo", "alpha"};
    for (int i = 0; i < 5; ++i)
        out += std::string("From sender@example.com Mon Jan  1 09:00:00 2024\nFrom: sender@example.com\n") +
               "Subject: " + subjects[i] + "\nMessage-Id: <m" + std::to_string(i + 1) + "@test>\n\nBody.\n\n";
    return out;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        seen() = {};
        gui_state_reset();
        item_state_reset();
        msgs_install();
        register_msg_list_commands();
        register_folder_cmd_commands();
        register_folder_cmds();
        register_status_commands();
        register_msg_flags_commands();
        register_pick_commands();
        register_function_commands();
        register_variable_commands();
        register_echo_commands();
        previous_ = front_end_install(&frames_front_end());
        ov_engine().engine_flags |= EF_INTERACTIVE;
        // The profiles the windows read are the test's own.
        keep_env("ORVEX_WINDIR", dir.path() + "/windows");
        keep_env("XDG_CONFIG_HOME", dir.path() + "/config");
        ASSERT_EQ(mkdir((dir.path() + "/windows").c_str(), 0700), 0);
        const std::string mail = dir.path() + "/Mail";
        ASSERT_EQ(mkdir(mail.c_str(), 0700), 0);
        ASSERT_EQ(set_var("folder", "=", mail), 0);
        init_state().mailbox_path = dir.path() + "/inbox";
        box = dir.write("box", five_messages());
        ASSERT_EQ(cmd_line("folder -N " + box, nullptr), 0) << seen().printed;
        folder = folder_state().current_folder;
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
        for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }

    void keep_env(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_env_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    // The main window, and the main frame shown in it.
    TestFrame& Main() {
        (void)CreateMainMdiWindow();
        auto* m = new TestFrame(FT_MAIN, FF_MDI_CHILD);
        gui_state().main_frame = m;
        m->Show();
        return *m;
    }
    // The same with a frame kind of the test's own (made with no arguments).
    template <class F>
    F& MainAs() {
        (void)CreateMainMdiWindow();
        auto* m = new F;
        gui_state().main_frame = m;
        m->Show();
        return *m;
    }
    TestFrame& Shown(int type, std::uint32_t extra_flags = 0) {
        auto* f = new TestFrame(type, extra_flags);
        f->Show();
        return *f;
    }

    NativeFake fake;
    ScratchDir dir;
    std::string box;
    msg_folder* folder = nullptr;
    const FrontEnd* previous_ = nullptr;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};
