// Command lines and dispatch, driven through cmd_line as the engine's
// callers drive them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <new>
#include <sstream>
#include <string>

#include "general/except.h"
#include "general/ovmem.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "support/gui_fake.h"
#include "support/loop_runner.h"
#include "support/test_util.h"

using namespace std::string_literals;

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
int oom(int, strvec& argv, msg_group*) {
    calls.push_back({argv, ov_engine().engine_flags});
    throw std::bad_alloc();
}

// The name the system error of ENOMEM has.
std::string enomem_name() {
    return raised([] { except_RaiseErrno(ENOMEM, "x"); }).first;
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
    {"oom", oom, 0},
};

class CmdLine : public ::testing::Test {
protected:
    void SetUp() override {
        register_table_commands();
        register_commands(rows);
        calls.clear();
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

// The result of a list is the status of the last command that ran; a part
// after ";" that holds no word runs nothing and changes nothing.
struct ListCase {
    const char* name;
    const char* line;
    int result;
    size_t commands_run;
};

class ListResult : public CmdLine, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListResult, IsTheLastCommandThatRan) {
    const ListCase& c = GetParam();
    ov_engine().last_status = 7;
    EXPECT_EQ(cmd_line(c.line, nullptr), c.result);
    EXPECT_EQ(ov_engine().last_status, c.result);
    EXPECT_EQ(calls.size(), c.commands_run);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListResult,
    ::testing::Values(ListCase{"SuccessAfterAFailure", "fail ; rec b", 0, 2},
                      ListCase{"FailureAfterASuccess", "rec a ; fail", -1, 2},
                      ListCase{"FailureBeforeAnEmptyTail", "fail ;", -1, 1},
                      ListCase{"FailureBeforeABlankTail", "fail ; \t ", -1, 1},
                      ListCase{"UnknownCommandBeforeAnEmptyTail", "nosuchcmd ;", -1, 0},
                      ListCase{"SuccessBeforeAnEmptyTail", "rec ;", 0, 1},
                      ListCase{"BrokenPipeOfTheFirstPart", "rec a ; fail | rec b ; rec c", -1, 2},
                      ListCase{"PipeInALaterPart", "fail ; rec a | rec b", 0, 3},
                      // Nothing between two ";" is no command.
                      ListCase{"EmptyCommandBetweenSeparators", "rec ; ; ", 0, 1},
                      ListCase{"FailureBeforeALoneSeparator", "fail ; ;", -1, 1},
                      ListCase{"LeadingSeparator", "; rec a", 0, 1},
                      ListCase{"SeparatorsAroundAPipe", "; ; rec a | rec b ;; rec c", 0, 3},
                      // A later part with an unmatched quote is rejected.
                      ListCase{"RejectedLaterPart", "rec a ; rec \"open", -1, 1}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// A line of separators alone holds no command: like a blank line it runs
// nothing, fails nothing and leaves the last status as it was.
TEST_F(CmdLine, ALineOfSeparatorsAloneChangesNothing) {
    for (const char* line : {";", " ; ", ";;", "; \t;"}) {
        SCOPED_TRACE(line);
        ov_engine().last_status = 7;
        EXPECT_EQ(cmd_line(line, nullptr), 0);
        EXPECT_EQ(ov_engine().last_status, 7);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(gui.rec().printed, "");
    }
}

// A later part is split only when its turn comes: the report of its
// unmatched quote follows the commands before it.
TEST_F(CmdLine, ALaterPartIsSplitWhenItsTurnComes) {
    std::string printed_at_first;
    static std::string* seen = nullptr;
    static GuiFake* fake = nullptr;
    seen = &printed_at_first;
    fake = &gui;
    CommandEntry probe[] = {{"probe", [](int, strvec&, msg_group*) {
                                 *seen = fake->rec().printed;
                                 return 0;
                             }, 0}};
    register_commands(probe);
    EXPECT_EQ(cmd_line("probe ; rec 'open", nullptr), -1);
    EXPECT_EQ(printed_at_first, "");
    EXPECT_EQ(gui.rec().printed, "unmatched '\n");
    EXPECT_TRUE(calls.empty());
}

// Long lists run one part after another: neither the stack nor the copies
// grow with the number of parts.
TEST_F(CmdLine, LongListsRunPartAfterPart) {
    std::string commands;
    for (int i = 0; i < 100000; ++i) commands += "rec;";
    EXPECT_EQ(cmd_line(commands, nullptr), 0);
    EXPECT_EQ(calls.size(), 100000u);
    // No part holds a command: none runs, none fails.
    EXPECT_EQ(cmd_line(std::string(100000, ';'), nullptr), 0);
    EXPECT_EQ(cmd_line(std::string(100000, ';') + "rec", nullptr), 0);
    EXPECT_EQ(calls.size(), 100001u);
    EXPECT_EQ(ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED | EF_IN_LIST), 0u);
}

TEST_F(CmdLine, QuotedAndEscapedSeparatorsAreWords) {
    EXPECT_EQ(cmd_line("rec \"a;b\" 'c|d' e\\;f", nullptr), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argv, (strvec{"rec", "a;b", "c|d", "e;f"}));
    // No bytes of a quoted word can pass for a separator.
    EXPECT_EQ(cmd_line("rec \"|\0\1\" ';\0\1' x"s, nullptr), 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].argv, (strvec{"rec", "|\0\1"s, ";\0\1"s, "x"}));
    EXPECT_EQ(calls[1].flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED), 0u);
    EXPECT_EQ(gui.rec().printed, "");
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
    EXPECT_EQ(ov_engine().last_status, 0);  // nothing to run is no failure
    EXPECT_EQ(cmd_line("rec \"open", nullptr), -1);
    EXPECT_EQ(ov_engine().last_status, -1);  // a rejected line is
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(gui.rec().printed, "unmatched \"\n");
}

TEST_F(CmdLine, WordsAndSynonyms) {
    EXPECT_EQ(cmd_line("p 3", nullptr), 0);  // display's synonym, as typed
    EXPECT_EQ(cmd_line("\\rec x", nullptr), 0);
    EXPECT_EQ(cmd_line("builtin rec y", nullptr), 0);
    EXPECT_EQ(cmd_line("builtin builtin rec z", nullptr), 0);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].argv, (strvec{"p", "3"}));
    EXPECT_EQ(calls[1].argv, (strvec{"rec", "x"}));
    EXPECT_EQ(calls[2].argv, (strvec{"rec", "y"}));
    EXPECT_EQ(calls[3].argv, (strvec{"rec", "z"}));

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

// A command word is looked up whole: a NUL in it is part of the word, and
// the report shows the whole word with its control characters escaped.
TEST_F(CmdLine, ACommandWordIsTakenWhole) {
    EXPECT_EQ(cmd_line("rec\0x a"s, nullptr), -1);
    EXPECT_EQ(cmd_line("he\0lp"s, nullptr), -1);
    EXPECT_EQ(cmd_line("\"a\x1b[2Jb\""s, nullptr), -1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(boxes(),
              "rec^@x: unknown command\n"
              "he^@lp: unknown command\n"
              "a\\E[2Jb: unknown command\n");
}

TEST_F(CmdLine, AnExceptionAbandonsOnlyItsCommand) {
    ov_engine().recovery = {7, 8};
    EXPECT_EQ(cmd_line("boom ; rec after", nullptr), 0);
    EXPECT_EQ(boxes(), "boom: stopped by the error \"dpipe_err_Closed\" (boom)\n");
    EXPECT_EQ(ov_engine().abandoned, 1u);
    EXPECT_EQ(ov_engine().recovery.rp_armed, 7);  // the outer record is back
    EXPECT_EQ(ov_engine().recovery.rp_jumped, 8);
    EXPECT_EQ(cmd_line("rec again", nullptr), 0);
    EXPECT_EQ(calls.size(), 2u);
}

// Running out of memory inside a command is the system error of ENOMEM: the
// command fails with its report and the line goes on.
TEST_F(CmdLine, OutOfMemoryEndsOnlyTheCommand) {
    EXPECT_EQ(cmd_line("oom ; rec after", nullptr), 0);
    EXPECT_EQ(boxes(), "oom: stopped by the error \"" + enomem_name() + "\" (exec_argv)\n");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].argv, (strvec{"rec", "after"}));

    // Between the commands of a list no recovery point is armed: the
    // exception goes on to the caller, as a raised error would.
    ov_engine().engine_flags |= EF_IN_LIST;
    strvec argv{"oom"};
    auto [name, value] = raised([&] { (void)exec_argv(1, argv, nullptr); });
    EXPECT_EQ(name, enomem_name());
    EXPECT_EQ(value, "exec_argv");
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
    EXPECT_EQ(gui.rec().help_topics, (std::vector<std::string>{"needy", "disable", "rec"}));
    EXPECT_TRUE(calls.size() == 1 && calls[0].argv == strvec{"rec"});
}

TEST_F(CmdLine, QuestionAboutSomethingUnknown) {
    EXPECT_EQ(cmd_line("? nothing", nullptr), 0);
    EXPECT_EQ(boxes(), "nothing: no such command or function\n");
}

// The "?" listing is made once and again after the table changed.
TEST_F(CmdLine, TheListingFollowsLaterRegistrations) {
    EXPECT_EQ(cmd_line("?", nullptr), 0);
    EXPECT_EQ(gui.rec().printed.find("zz_late"), std::string::npos);
    CommandEntry late[] = {{"zz_late", rec, 0}};
    register_commands(late);
    gui.rec().printed.clear();
    EXPECT_EQ(cmd_line("?", nullptr), 0);
    EXPECT_NE(gui.rec().printed.find("zz_late"), std::string::npos) << gui.rec().printed;
}

// What disable changes belongs to the engine: a fresh engine has the rows
// as registered.
TEST_F(CmdLine, DisablingChangesTheEnginesCopyOfTheRow) {
    ov_engine().engine_flags = EF_PRIVILEGED;
    EXPECT_EQ(cmd_line("disable rec", nullptr), 0);
    EXPECT_EQ(rows[0].flags, 0u);
    EXPECT_TRUE(find_command("rec")->flags & CMD_DISABLED);
}

}  // namespace

namespace {

int leaky(int, strvec&, msg_group*) {
    (void)ovMemMalloc(4096);
    except_Raise("dpipe_err_NoReader", "leaky");
}

CommandEntry loop_rows[] = {{"leaky", leaky, 0}, {"recto", rec, 0}};

TEST(CommandLoop, TrackedMemoryOfAnAbandonedLineIsFreedAndTheLoopGoesOn) {
    register_commands(loop_rows);
    GuiFake gui;
    calls.clear();
    EXPECT_EQ(loop_on("leaky\n\n   \nrecto last\n"), 0);  // the last line succeeded
    ASSERT_EQ(calls.size(), 1u);
    gui.rec().printed.clear();
    ovMemDump();
    EXPECT_EQ(gui.rec().printed.find('\t'), std::string::npos) << gui.rec().printed;
}

// A line rejected for an unmatched quote is a failure, as an unknown command
// is: the program ends with it as the last line's status.
TEST(CommandLoop, ARejectedLastLineIsAFailure) {
    register_commands(loop_rows);
    GuiFake gui;
    calls.clear();
    EXPECT_EQ(loop_on("recto ok\nrecto \"open\n"), 1);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(gui.rec().printed, "unmatched \"\n");
    EXPECT_EQ(loop_on("recto \"open\nrecto ok\n"), 0);
}

}  // namespace
