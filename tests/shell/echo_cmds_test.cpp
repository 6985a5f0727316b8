// echo, error and eval with the formats of messages and folders filled in
// by hooks, as the folders fill them: what they print, the levels of their
// messages, and that the expansions stay one word each.
#include "shell/echo_cmds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/report.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/msgset_hooks.h"
#include "shell/var_hooks.h"
#include "support/gui_fake.h"

namespace {

std::vector<strvec> calls;  // the words note received

int note(int, strvec& argv, msg_group*) {
    calls.emplace_back(argv.begin() + 1, argv.end());
    return 0;
}
constexpr CommandEntry rows[] = {{"note", note, 0}};

class EchoCmds : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        register_echo_commands();
        register_commands(rows);
    }
    // A current message whose summary of a format with "%" is "<format>"
    // with a few marks of syntax, and a folder whose prompt of one is
    // "[format]"; a text without "%" stands for itself.
    static void fill_hooks(int messages) {
        msgset_hooks().message_count = [messages] { return messages; };
        var_hooks().message_format = [](std::string_view fmt) -> std::optional<std::string> {
            if (fmt.find('%') == std::string_view::npos) return std::string(fmt);
            return "<" + std::string(fmt) + "; note 'injected'|$x>";
        };
        var_hooks().folder_format = [](std::string_view fmt) -> std::optional<std::string> {
            if (fmt.find('%') == std::string_view::npos) return std::string(fmt);
            return "[" + std::string(fmt) + "]";
        };
    }
    GuiFake gui;
};

TEST_F(EchoCmds, FormatsOfTheCurrentMessageAndFolder) {
    fill_hooks(3);
    struct Case {
        const char* line;
        const char* printed;
    };
    const Case cases[] = {
        {"echo -h %s", "<%s; note 'injected'|$x>\n"},
        {"echo -headers -n %a %b", "<%a %b; note 'injected'|$x>"},
        {"echo -p %f\\t%n", "[%f\t%n]\n"},
        {"echo -prompt -- -n %x", "[-n %x]\n"},
    };
    for (const Case& c : cases) {
        gui.rec().printed.clear();
        EXPECT_EQ(cmd_line(c.line, nullptr), 0) << c.line;
        EXPECT_EQ(gui.rec().printed, c.printed) << c.line;
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(EchoCmds, HeaderFormatsNeedAMessage) {
    fill_hooks(0);
    for (const char* line : {"echo -h %s", "eval -h note %s"}) {
        gui.rec().boxes.clear();
        EXPECT_EQ(cmd_line(line, nullptr), -1) << line;
        ASSERT_EQ(gui.rec().boxes.size(), 1u) << line;
        EXPECT_EQ(gui.rec().boxes[0].level, MSG_WARNING);
    }
    // Inside a loop over messages the refusal is quiet.
    gui.rec().boxes.clear();
    ov_engine().engine_flags |= EF_NO_REFRESH;
    EXPECT_EQ(cmd_line("echo -h %s", nullptr), -1);
    ov_engine().engine_flags &= ~EF_NO_REFRESH;
    EXPECT_TRUE(gui.rec().boxes.empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(EchoCmds, MessagesShowAtTheirLevels) {
    struct Case {
        const char* line;
        int status;
        int level;
    };
    const Case cases[] = {
        {"echo -d a", 0, MSG_NOTE},  {"echo -u a", 0, 10}, {"echo -d -u a", 0, 10},
        {"echo -dd a", 0, 10},       {"error a", -1, 10},  {"error -d a", -1, MSG_NOTE},
        {"error -urgent a", -1, 10},
    };
    for (const Case& c : cases) {
        gui.rec().boxes.clear();
        EXPECT_EQ(cmd_line(c.line, nullptr), c.status) << c.line;
        ASSERT_EQ(gui.rec().boxes.size(), 1u) << c.line;
        EXPECT_EQ(gui.rec().boxes[0].level, c.level) << c.line;
        EXPECT_EQ(gui.rec().boxes[0].text, "a") << c.line;
    }
}

TEST_F(EchoCmds, EvalExpandsEachWordOnceAndKeepsItOneWord) {
    fill_hooks(2);
    struct Case {
        const char* line;
        std::vector<strvec> calls;
    };
    const Case cases[] = {
        // Every word of two characters or more; separators stay separators.
        {"eval -h 'note %s x ; note %f'",
         {{"<%s; note 'injected'|$x>", "x"}, {"<%f; note 'injected'|$x>"}}},
        {"eval -p 'note %f | note %ab'", {{"[%f]"}, {"[%ab]"}}},
        // A word from a message read again by an inner eval stays one word.
        {"eval -h eval note %s", {{"<%s; note 'injected'|$x>"}}},
        // So does a reference's value in the words of eval.
        {"eval note \"$[%s]\" '$[%t]'", {{"<%s; note 'injected'|$x>", "<%t; note 'injected'|$x>"}}},
        {"eval note $(%f) ; eval note \"$(%a;b)\"", {{"[%f]"}, {"[%a;b]"}}},
    };
    for (const Case& c : cases) {
        calls.clear();
        EXPECT_EQ(cmd_line(c.line, nullptr), 0) << c.line;
        EXPECT_EQ(calls, c.calls) << c.line;
    }
}

TEST_F(EchoCmds, EvalQueuesKeysOutsideTheWindowsOnly) {
    EXPECT_EQ(cmd_line("eval -m 'note a\\n'", nullptr), 0);
    ov_engine().gui_mode = 2;
    gui.rec().boxes.clear();
    EXPECT_EQ(cmd_line("eval -m 'note b'", nullptr), -1);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].level, MSG_WARNING);
    ov_engine().gui_mode = 0;
}

}  // namespace
