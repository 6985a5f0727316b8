// Command lines and dispatch, driven through cmd_line as the engine's
// callers drive them.
#include <gtest/gtest.h>

#include "general/except.h"
#include <algorithm>

#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/ovmem.h"
#include "support/gui_fake.h"

#include <iostream>
#include <sstream>

namespace {

struct Call {
    strvec argv;
    uint32_t flags;
};
std::vector<Call> calls;

int rec(int, strvec& argv, msg_group*) {
    calls.push_back({argv, ov_engine().engine_flags});
    return 0;
}
int fail(int, strvec& argv, msg_group*) {
    calls.push_back({argv, ov_engine().engine_flags});
    return -1;
}
int boom(int, strvec&, msg_group*) {
    std::vector<std::string> held(100, std::string(1000, 'x'));  // released on the way out
    except_Raise("dpipe_err_Closed", "boom");
}
int jump(int, strvec&, msg_group*) { throw ov_recovery_jump{3}; }
int nested(int, strvec& argv, msg_group*) {
    calls.push_back({argv, ov_engine().engine_flags});
    return cmd_line("rec inner | rec inner2", nullptr);
}

CommandEntry rows[] = {
    {"rec", rec, 0},
    {"fail", fail, 0},
    {"boom", boom, 0},
    {"jump", jump, 0},
    {"nested", nested, 0},
    {"display", rec, 0},
    {"search", rec, CMD_LIST_SYNONYMS},
    {"dt", rec, CMD_HIDDEN},
    {"Zed", rec, 0},
    {"needy", rec, CMD_NEEDS_MSGS},
    {"ask", rec, CMD_NO_STARTUP},
};

class CmdLine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        register_table_commands();
        register_commands(rows);
    }
    void SetUp() override {
        calls.clear();
        ov_engine().engine_flags = 0;
        ov_engine().last_status = 0;
    }
    GuiFake gui;

    std::string boxes() {
        std::string all;
        for (const auto& b : gui.rec().boxes) all += b.text + "\n";
        return all;
    }
};

TEST_F(CmdLine, PipeBitsFollowThePositionInThePipe) {
    EXPECT_EQ(cmd_line("rec a | rec b | rec c", nullptr), 0);
    ASSERT_EQ(calls.size(), 3u);
    auto bits = [](const Call& c) { return c.flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED); };
    EXPECT_EQ(bits(calls[0]), EF_OUTPUT_PIPED);
    EXPECT_EQ(bits(calls[1]), EF_OUTPUT_PIPED | EF_INPUT_PIPED);
    EXPECT_EQ(bits(calls[2]), EF_INPUT_PIPED);
    EXPECT_EQ(calls[2].argv, (strvec{"rec", "c"}));
    EXPECT_EQ(ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED | EF_IN_LIST), 0u);
}

TEST_F(CmdLine, AFailureBeforeAPipeStopsTheRestOfTheLine) {
    EXPECT_EQ(cmd_line("fail | rec b ; rec c", nullptr), -1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(gui.rec().printed, "broken pipe: the command before \"|\" failed\n");
    EXPECT_EQ(ov_engine().last_status, -1);
}

TEST_F(CmdLine, AFailureBeforeASemicolonLetsTheRestRun) {
    EXPECT_EQ(cmd_line("fail ; rec b", nullptr), 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].argv, (strvec{"rec", "b"}));
    EXPECT_EQ(cmd_line("rec a ; fail", nullptr), -1);
}

TEST_F(CmdLine, QuotedAndEscapedSeparatorsAreWords) {
    EXPECT_EQ(cmd_line("rec \"a;b\" 'c|d' e\\;f", nullptr), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argv, (strvec{"rec", "a;b", "c|d", "e;f"}));
}

TEST_F(CmdLine, NestedLinesKeepTheOuterPipeState) {
    EXPECT_EQ(cmd_line("nested | rec after", nullptr), 0);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].flags & EF_INPUT_PIPED, 0u);  // the inner line starts afresh
    EXPECT_EQ(calls[3].argv, (strvec{"rec", "after"}));
    EXPECT_TRUE(calls[3].flags & EF_INPUT_PIPED);
}

TEST_F(CmdLine, LinesThatMakeNoCommand) {
    EXPECT_EQ(cmd_line("", nullptr), -1);
    EXPECT_EQ(cmd_line("   \t", nullptr), -1);
    EXPECT_EQ(cmd_line("rec \"open", nullptr), -1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(gui.rec().printed, "unmatched \"\n");
}

TEST_F(CmdLine, WordsAndSynonyms) {
    EXPECT_EQ(cmd_line("p 3", nullptr), 0);  // display's synonym, as typed
    EXPECT_EQ(cmd_line("\\rec x", nullptr), 0);
    EXPECT_EQ(cmd_line("builtin rec y", nullptr), 0);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].argv, (strvec{"p", "3"}));
    EXPECT_EQ(calls[1].argv, (strvec{"rec", "x"}));
    EXPECT_EQ(calls[2].argv, (strvec{"rec", "y"}));

    // "curses" names the absent command fullscreen.
    EXPECT_EQ(cmd_line("curses", nullptr), -1);
    EXPECT_EQ(cmd_line("builtin", nullptr), -1);
    EXPECT_EQ(boxes(), "curses: unknown command\nempty command\n");
    EXPECT_EQ(cmd_line("\\", nullptr), -1);
}

TEST_F(CmdLine, RowFlagsRefuse) {
    EXPECT_EQ(cmd_line("needy", nullptr), -1);
    ov_engine().engine_flags = EF_NO_REFRESH;
    EXPECT_EQ(cmd_line("needy", nullptr), -1);
    ov_engine().engine_flags = EF_STARTUP;
    EXPECT_EQ(cmd_line("ask", nullptr), -1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(boxes(), "needy: there are no messages\n");
}

TEST_F(CmdLine, DisableAndEnableWorkOnlyWhilePrivileged) {
    EXPECT_EQ(cmd_line("disable rec", nullptr), -1);
    EXPECT_EQ(boxes(), "disable: this command has been disabled\n");

    ov_engine().engine_flags = EF_PRIVILEGED;
    EXPECT_EQ(cmd_line("disable foo rec", nullptr), 0);
    ov_engine().engine_flags = 0;
    EXPECT_EQ(cmd_line("rec", nullptr), -1);
    EXPECT_TRUE(calls.empty());

    ov_engine().engine_flags = EF_PRIVILEGED;
    EXPECT_EQ(cmd_line("enable rec", nullptr), 0);
    EXPECT_EQ(cmd_line("disable nothing", nullptr), -1);
    ov_engine().engine_flags = 0;
    EXPECT_EQ(cmd_line("rec", nullptr), 0);
    EXPECT_EQ(boxes(),
              "disable: this command has been disabled\n"
              "disable: no such command: foo\n"
              "rec: this command has been disabled\n"
              "disable: no such command: nothing\n");
}

TEST_F(CmdLine, AnExceptionAbandonsOnlyItsCommand) {
    EXPECT_EQ(cmd_line("boom", nullptr), -1);
    EXPECT_EQ(boxes(), "boom: stopped by the error \"dpipe_err_Closed\" (boom)\n");
    EXPECT_EQ(ov_engine().recovery.rp_armed, 0);
    EXPECT_EQ(cmd_line("rec after", nullptr), 0);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(CmdLine, AJumpBackAbandonsTheCommandAndRestoresTheOuterRecord) {
    ov_engine().recovery = {7, 8};
    EXPECT_EQ(cmd_line("jump ; rec next", nullptr), 0);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(ov_engine().recovery.rp_armed, 7);
    EXPECT_EQ(ov_engine().recovery.rp_jumped, 8);
}

TEST_F(CmdLine, UnknownWordInAScriptWithoutATerminalStopsIt) {
    ov_engine().engine_flags = EF_SCRIPT | EF_NOT_TTY;
    EXPECT_EQ(cmd_line("nosuch", nullptr), -1);
    EXPECT_TRUE(ov_engine().engine_flags & EF_STOP);
    EXPECT_EQ(boxes(), "nosuch: unknown command\n");
}

TEST_F(CmdLine, TheListingHasVisibleNamesAndSynonymsInByteOrder) {
    strvec names = collect_command_names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_TRUE(has("pick"));
    EXPECT_TRUE(has("search"));
    EXPECT_FALSE(has("dt"));
    EXPECT_FALSE(has("p"));  // display does not list its synonyms
    EXPECT_LT(std::find(names.begin(), names.end(), "Zed"), std::find(names.begin(), names.end(), "ask"));
}

TEST_F(CmdLine, HelpComesBeforeTheRowsChecks) {
    EXPECT_EQ(cmd_line("needy -?", nullptr), 1);  // even with no messages
    EXPECT_EQ(cmd_line("disable -?", nullptr), 1);  // even while disabled
    EXPECT_EQ(cmd_line("? d", nullptr), 0);  // "d" is no command here: a notice
    EXPECT_EQ(cmd_line("? rec ; rec", nullptr), 0);
    EXPECT_EQ(gui.rec().help_topics, (strvec{"needy", "disable", "rec"}));
    EXPECT_TRUE(calls.size() == 1 && calls[0].argv == strvec{"rec"});
}

TEST_F(CmdLine, QuestionAboutSomethingUnknown) {
    EXPECT_EQ(cmd_line("? nothing", nullptr), 0);
    EXPECT_EQ(boxes(), "nothing: no such command or function\n");
}

}  // namespace

namespace {

int leaky(int, strvec&, msg_group*) {
    (void)ovMemMalloc(4096);
    except_Raise("dpipe_err_NoReader", "leaky");
}

CommandEntry loop_rows[] = {{"leaky", leaky, 0}, {"rec2", rec, 0}};

TEST(CommandLoop, TrackedMemoryOfAnAbandonedLineIsFreedAndTheLoopGoesOn) {
    register_commands(loop_rows);
    GuiFake gui;
    std::istringstream input("leaky\n\n   \nrec2 last\n");
    std::streambuf* old = std::cin.rdbuf(input.rdbuf());
    calls.clear();
    int status = command_loop();
    std::cin.rdbuf(old);
    EXPECT_EQ(status, 0);  // the last line succeeded
    ASSERT_EQ(calls.size(), 1u);
    gui.rec().printed.clear();
    ovMemDump();
    EXPECT_EQ(gui.rec().printed.find('\t'), std::string::npos) << gui.rec().printed;
}

}  // namespace
