#pragma once
// What the panel and menu tests share: the engine's button and variable
// commands with the windows' hooks installed, a front end that says the
// windows are up and keeps what is printed, and a frame whose window runs
// the command ids it receives as the frames do.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "item_fixture.h"
#include "shell/cmdline.h"
#include "shell/front_end.h"
#include "shell/var_cmds.h"
#include "uidefs/buttons.h"
#include "wingui/items/btnviews.h"
#include "wingui/items/cmdids.h"

inline std::string& panel_printed() {
    static std::string s;
    return s;
}

inline const FrontEnd& panel_front_end() {
    static const FrontEnd table = [] {
        FrontEnd t = front_end_plain();
        t.kind = [] { return FrontEndKind::windows; };
        t.print = [](std::string_view text) { panel_printed() += text; };
        t.message_box = [](int, const char* text, void*) {
            panel_printed() += text;
            return 1;
        };
        return t;
    }();
    return table;
}

// A frame that keeps track of which frame is current, as the frames do.
struct PanelFrame : FakeFrame {
    static ItemFrame*& current() {
        static ItemFrame* c = nullptr;
        return c;
    }
    void MakeCurrent() override {
        FakeFrame::MakeCurrent();
        current() = this;
    }
    [[nodiscard]] ItemFrame* CurrentFrame() const override { return current(); }
};

// The frame window's receiver: a command id runs its routine in the frame.
struct IdRunner : NativeEvents {
    explicit IdRunner(ItemFrame& f) : frame(f) {}
    bool on_command(int id, int code, NativeWnd) override {
        received.emplace_back(id, code);
        if (const CommandSlot* s = command_ids().Find(id)) s->callback(s->data, frame);
        return true;
    }
    ItemFrame& frame;
    std::vector<std::pair<int, int>> received;
};

class PanelTest : public ::testing::Test {
protected:
    PanelTest() : runner(frame) {
        item_state_reset();
        panel_printed().clear();
        PanelFrame::current() = nullptr;
        previous_ = front_end_install(&panel_front_end());
        register_button_commands();
        register_variable_commands();
        InstallButtonHooks();
        native().set_events(frame.wnd, &runner);
    }
    ~PanelTest() override {
        front_end_install(previous_);
        item_state_reset();
    }
    static void Run(std::string_view line) { EXPECT_EQ(cmd_line(line, nullptr), 0) << line; }
    static ButtonItem& Button(std::string_view list, std::string_view name) {
        for (auto& it : get_button_list(list)->items)
            if (it->name == name) return *it;
        ADD_FAILURE() << "no button " << name;
        static ButtonItem none;
        return none;
    }

    NativeFake fake;
    PanelFrame frame;
    IdRunner runner;
    const FrontEnd* previous_ = nullptr;
};
