// The window's command call as a boundary: nothing a command raises gets
// past it into the toolkit that called.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "general/except.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/msgout.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"
#include "uisupp/ui_cmd.h"

namespace {

int ends_normally(int, strvec&, msg_group*) { throw ov_exit_request{0}; }
int ends_fatally(int, strvec&, msg_group*) { throw ov_exit_request{-1}; }
int jumps_back(int, strvec&, msg_group*) { throw ov_recovery_jump{SIGUSR1}; }
int raises(int, strvec&, msg_group*) { except_Raise("t_named", "its value"); }

class GuiCmdLine : public ::testing::Test {
protected:
    void SetUp() override {
        static const CommandEntry rows[] = {
            {"t_end", ends_normally, 0},
            {"t_fatal", ends_fatally, 0},
            {"t_jump", jumps_back, 0},
            {"t_raise", raises, 0},
        };
        register_commands(rows);
        register_variable_commands();
    }
    void TearDown() override { ov_engine().engine_flags &= ~EF_IN_LIST; }

    // Runs `line` through the window's call: its status, or the status of
    // the exit it ended in.
    struct Outcome {
        int status;
        bool exited;
    };
    static Outcome run(const std::string& line) {
        try {
            return {gui_cmd_line(line), false};
        } catch (const FakeExit& e) {
            return {e.status, true};
        }
    }
    GuiFake gui;
};

// A request to end the program becomes the front end's exit, with the exit
// status the request stands for; nothing of the line after the request runs.
TEST_F(GuiCmdLine, AnEndRequestEndsThroughTheFrontEnd) {
    struct Case {
        const char* line;
        int status;
    };
    for (const Case& c : {Case{"set t_before; t_end; set t_after", 0},
                          Case{"set t_before; t_fatal; set t_after", 1}}) {
        SCOPED_TRACE(c.line);
        GuiFake fresh;
        const Outcome o = run(c.line);
        EXPECT_TRUE(o.exited);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(fresh.rec().exits, std::vector<int>{c.status});
        EXPECT_NE(msgout_var("t_before"), nullptr);
        EXPECT_EQ(msgout_var("t_after"), nullptr);
        ASSERT_EQ(cmd_line("unset t_before", nullptr), 0);
    }
}

// A jump back that finds no recovery point in the line (the line runs
// inside a list, as a hook's command does) fails the line, and the next
// line runs as usual.
TEST_F(GuiCmdLine, AJumpWithoutARecoveryPointFailsTheLine) {
    ov_engine().engine_flags |= EF_IN_LIST;
    const Outcome o = run("t_jump");
    EXPECT_FALSE(o.exited);
    EXPECT_EQ(o.status, -1);
    ov_engine().engine_flags &= ~EF_IN_LIST;
    EXPECT_EQ(run("set t_next").status, 0);
    EXPECT_TRUE(gui.rec().exits.empty());
    ASSERT_EQ(cmd_line("unset t_next", nullptr), 0);
}

// A named error that leaves the line is shown once and fails it; inside a
// command it is reported at the command's recovery point, outside one (in a
// list) here.
TEST_F(GuiCmdLine, ANamedErrorIsShownOnceAndFailsTheLine) {
    for (const bool in_list : {false, true}) {
        SCOPED_TRACE(in_list);
        GuiFake fresh;
        if (in_list) ov_engine().engine_flags |= EF_IN_LIST;
        const Outcome o = run("t_raise");
        ov_engine().engine_flags &= ~EF_IN_LIST;
        EXPECT_FALSE(o.exited);
        EXPECT_EQ(o.status, -1);
        std::string shown;
        for (const GuiRecord::Box& b : fresh.rec().boxes) shown += b.text + "\n";
        shown += fresh.rec().printed;
        size_t n = 0;
        for (size_t at = shown.find("t_named"); at != std::string::npos;
             at = shown.find("t_named", at + 1))
            ++n;
        EXPECT_EQ(n, 1u) << shown;
        EXPECT_NE(shown.find("its value"), std::string::npos) << shown;
    }
}

// With the windows up the line runs in the current window, its flags
// passed on; a front end without a window to run it in runs it as it
// stands, with the same boundary.
TEST_F(GuiCmdLine, TheWindowsRunTheLineInTheirCurrentWindow) {
    static std::vector<std::pair<std::string, uint32_t>> routed;
    static bool has_window = true;
    routed.clear();
    FrontEnd windows = front_end_plain();
    windows.window_cmd_line = [](std::string_view line, uint32_t flags) -> std::optional<int> {
        if (!has_window) return std::nullopt;
        routed.emplace_back(std::string(line), flags);
        return 42;
    };
    const FrontEnd* before = front_end_install(&windows);
    EXPECT_EQ(gui_cmd_line("set t_routed", 1), 42);
    EXPECT_EQ(gui_cmd_line("set t_routed"), 42);
    EXPECT_EQ(routed, (std::vector<std::pair<std::string, uint32_t>>{{"set t_routed", 1}, {"set t_routed", 0}}));
    EXPECT_EQ(msgout_var("t_routed"), nullptr);
    has_window = false;
    EXPECT_EQ(gui_cmd_line("set t_routed"), 0);
    EXPECT_NE(msgout_var("t_routed"), nullptr);
    EXPECT_EQ(gui_cmd_line("t_raise"), -1);
    has_window = true;
    front_end_install(before);
    ASSERT_EQ(cmd_line("unset t_routed", nullptr), 0);
}

}  // namespace
