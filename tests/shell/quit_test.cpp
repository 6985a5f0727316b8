// quit and exit: when they refuse, what they ask, and the end they ask for.
#include "shell/quit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/strvec.h"
#include "shell/cmdline.h"
#include "term/command_loop.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/msgout.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"
#include "support/stdin_feed.h"
#include "support/table_edit.h"

namespace {

std::vector<std::string> asked;
const char* answer = "";
bool answer_line(const char* prompt, std::string& line) {
    asked.emplace_back(prompt);
    line = answer;
    return true;
}

struct QuitCase {
    const char* name;
    strvec argv;         // empty: the call of the command loop (no words)
    const char* verify;  // null: unset
    const char* reply;   // to "Really Quit?"
    uint32_t flags;
    int debug_level;
    bool ends;   // raises the request to end
    int status;  // when it does not end
    bool asks;
    const char* reported;
};

void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.name;
}

class Quit : public ::testing::TestWithParam<QuitCase> {};

TEST_P(Quit, EndsOrRefuses) {
    const QuitCase& c = GetParam();
    GuiFake gui;
    register_variable_commands();
    asked.clear();
    answer = c.reply;
    msgout_set_line_reader(answer_line);
    if (c.verify) {
        ASSERT_EQ(set_var("verify", "=", c.verify), 0);
    }
    ov_engine().engine_flags |= c.flags;
    ov_engine().debug_level = c.debug_level;

    strvec argv = c.argv;
    std::optional<int> status;
    bool ended = false;
    try {
        status = ov_quit(static_cast<int>(argv.size()), argv, nullptr);
    } catch (const ov_exit_request& request) {
        ended = true;
        EXPECT_EQ(request.code, 0);  // a normal end, with the exit hooks
    }
    EXPECT_EQ(ended, c.ends);
    if (!c.ends) {
        EXPECT_EQ(status, c.status);
    }
    EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
    if (c.asks && !asked.empty()) {
        EXPECT_EQ(asked[0], "Really Quit? (ok/cancel) [cancel] ");
    }
    std::string boxes;
    for (const GuiRecord::Box& b : gui.rec().boxes) boxes += b.text;
    EXPECT_EQ(boxes, c.reported);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Quit,
    ::testing::Values(
        QuitCase{"QuitEnds", {"quit"}, nullptr, "", 0, 0, true, 0, false, ""},
        QuitCase{
            "QuitPassesOverWords", {"q", "now", "please"}, nullptr, "", 0, 0, true, 0, false, ""},
        QuitCase{"ExitEnds", {"exit"}, "quit", "", 0, 0, true, 0, false, ""},
        QuitCase{"ExitRefusesWords",
                 {"x", "now"},
                 nullptr,
                 "",
                 0,
                 0,
                 false,
                 -1,
                 false,
                 "x: too many arguments"},
        QuitCase{"ExitTakesForce", {"xit", "-force"}, nullptr, "", 0, 0, true, 0, false, ""},
        QuitCase{"VerifyAsksAndYesEnds", {"quit"}, "mail,quit", "y", 0, 0, true, 0, true, ""},
        QuitCase{"VerifyAsksAndNoRefuses", {"quit"}, "quit", "no", 0, 0, false, -1, true, ""},
        QuitCase{"NoAnswerRefuses", {"quit"}, "quit", "", 0, 0, false, -1, true, ""},
        QuitCase{"VerifyWithoutAValueAsks", {"quit"}, "", "n", 0, 0, false, -1, true, ""},
        QuitCase{
            "VerifyOfOtherThingsDoesNotAsk", {"quit"}, "mail,close", "n", 0, 0, true, 0, false, ""},
        QuitCase{"ForceDoesNotAsk", {"quit", "-f"}, "quit", "n", 0, 0, true, 0, false, ""},
        QuitCase{"TheLoopsCallAsks", {}, "quit", "n", 0, 0, false, -1, true, ""},
        QuitCase{"RefusedWhileTheRefreshIsHeld",
                 {"quit", "-f"},
                 nullptr,
                 "",
                 EF_NO_REFRESH,
                 0,
                 false,
                 -1,
                 false,
                 ""},
        QuitCase{
            "DebuggingQuitsEvenThen", {"quit"}, nullptr, "", EF_NO_REFRESH, 1, true, 0, false, ""}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// Through the command table the request reaches the top: the command loop
// ends the program with the exit status of the last command before quit.
TEST(QuitCommand, TheLoopEndsWithTheStatusBeforeQuit) {
    GuiFake gui;
    register_quit_commands();
    register_variable_commands();
    StdinFeed input("set a\nnosuch\nquit\nset b\n");
    int status = -100;
    try {
        command_loop();
    } catch (const FakeExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 1);  // nosuch failed
    EXPECT_EQ(gui.rec().exits, std::vector<int>{1});
    EXPECT_EQ(msgout_var("b"), nullptr);  // nothing after quit ran
}

// await sleeps in slices with the front end's blocking hook between them.
// Mail comes (the next check finds it) once the hook ran three times: on a
// terminal the checks go on till then; under the windows the one wait of
// -T's length passes in slices too and the check after it finds the mail.
TEST(Await, TheWaitRunsTheBlockingHookTillTheMailComes) {
    struct Case {
        const char* what;
        int gui_mode;
    } cases[] = {{"on a terminal", 0}, {"under the windows", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            GuiFake gui;
            register_quit_commands();
            register_variable_commands();
            ASSERT_EQ(set_var("connected"), 0);
            ov_engine().gui_mode = c.gui_mode;
            bool arrived = false;
            int checks = 0;
            int last = 0;
            quit_hooks().run_mail_check = [&](bool) {
                // A wait that never reaches the hook is not left to go on.
                if (++checks > 5) ov_engine().engine_flags |= EF_STOP;
                return last = arrived ? 6 : 5;
            };
            gui.rec().on_blocking_hook = [&] {
                if (gui.rec().blocking_hooks == 3) arrived = true;
            };
            EXPECT_EQ(cmd_line("await -T 1", nullptr), 0);
            EXPECT_GE(gui.rec().blocking_hooks, 3);
            EXPECT_EQ(last, 6);
        }
        ov_state_reset();
    }
}

// A level given is kept to the 8-bit range by clamping, never by wrapping:
// a wrapped 256 would be 0, debugging off, and a wrapped 200 negative.
TEST(Debug, SetsTogglesAndClampsTheLevel) {
    struct Case {
        strvec argv;
        int before;
        int after;
    };
    const Case cases[] = {
        {{"debug"}, 0, 1},
        {{"debug"}, 5, 0},
        {{"debug", "3"}, 0, 3},
        {{"debug", "-2"}, 0, -2},
        {{"debug", "127"}, 0, 127},
        {{"debug", "200"}, 0, 127},
        {{"debug", "256"}, 0, 127},
        {{"debug", "300"}, 0, 127},
        {{"debug", "-129"}, 0, -128},
        {{"debug", "99999999999999999999"}, 0, 127},
    };
    for (const Case& c : cases) {
        strvec argv = c.argv;
        ov_engine().debug_level = c.before;
        testing::internal::CaptureStdout();
        const int status = ov_debug(static_cast<int>(argv.size()), argv, nullptr);
        std::fflush(stdout);
        const std::string shown = testing::internal::GetCapturedStdout();
        const std::string words = vec_join(c.argv, " ");
        EXPECT_EQ(status, 0) << words;
        EXPECT_EQ(ov_engine().debug_level, c.after) << words;
        EXPECT_EQ(shown, "The debug level is " + std::to_string(c.after) + ".\n") << words;
    }
    ov_engine().debug_level = 0;
}

}  // namespace

namespace {

bool iconified = false;

// iconify hands over to the windows; without windows it says there are none.
TEST(Iconify, WindowsIconifyOrTheEngineSaysThereAreNone) {
    register_quit_commands();
    GuiFake gui;
    EXPECT_EQ(cmd_line("iconify", nullptr), 0);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].text, CATMSG(26693));
    gui.rec().boxes.clear();
    iconified = false;
    const TableEdit windows([](FrontEnd& t) {
        t.iconify_all = [] { return iconified = true; };
    });
    EXPECT_EQ(cmd_line("stop", nullptr), 0);
    EXPECT_TRUE(iconified);
    EXPECT_TRUE(gui.rec().boxes.empty());
}

}  // namespace
