// The command loop's side of its input: the prompt, the end of input, the
// empty line and the refresh.
#include "term/loop_input.h"

#include <gtest/gtest.h>

#include "general/except.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/msgout.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"

namespace {

// Checks what the command loop does around reading a line: building the prompt, deciding at the
// end of input, handling an empty line, refreshing and quitting. Tests set variables with set_var,
// or install a hook through loop_hooks, then call one loop function and compare its result. The
// loop keeps state between calls, such as the count of ends of input, so loop_start runs before
// the tests that depend on it. Output and message boxes are read back from the GuiFake.
class LoopInput : public ::testing::Test {
protected:
    void SetUp() override {
        register_variable_commands();
        loop_start();
    }
    GuiFake gui_;
};

// One row of the prompt table: the value given to the prompt variable and the text loop_prompt
// must return for it.
struct PromptCase {
    const char* name;
    const char* prompt;  // null: unset
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name instead
// of dumping the bytes of the struct.
void PrintTo(const PromptCase& c, std::ostream* os) {
    *os << c.name;
}

// Derives from TestWithParam and not from LoopInput, so that SetUp does not run here and the test
// registers the variable commands itself.
class Prompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(Prompt, ExpandsForNoFolder) {
    const PromptCase& c = GetParam();
    register_variable_commands();
    ASSERT_EQ(set_var("user", "=", "ann"), 0);
    // The pointer is tested, not the text: null leaves the variable unset and yields the default
    // prompt, while an empty string is set like any other value and yields an empty prompt.
    if (c.prompt) {
        ASSERT_EQ(set_var("prompt", "=", c.prompt), 0);
    }
    EXPECT_EQ(loop_prompt(), c.shown);
}

// Tab stops are 8 columns apart and a tab is written as blanks: in "ab\tc\t" the first tab adds 6
// blanks to reach column 8, then c and 7 blanks reach 16. A carriage return comes out as a line
// end and restarts the column at 0, so the tab after "bc" again adds 6. An unknown letter such as
// %Q loses its percent sign, and a lone percent sign at the end stays.
INSTANTIATE_TEST_SUITE_P(
    Table, Prompt,
    ::testing::Values(PromptCase{"TheDefault", nullptr, "Msg 0 of 0: "},
                      PromptCase{"CountsOfNoMessages", "%m/%t %n %u %d", "0/0 0 0 0"},
                      PromptCase{"TheNameOfNoFolder", "[%f|%F]", "[(none)|(none)]"},
                      PromptCase{"AVariable", "%$user> ", "ann> "},
                      PromptCase{"AVariableInBraces", "%${user}x", "annx"},
                      PromptCase{"AnUnsetVariableIsEmpty", "<%$nosuch_var>", "<>"},
                      PromptCase{"PercentAndOtherCharacters", "100%% %Q %", "100% Q %"},
                      PromptCase{"DatesWaitForTheDates", "%Ymd %T!", "%Ymd %T!"},
                      PromptCase{"TabsToTheNextStop", "ab\tc\t", "ab      c       "},
                      PromptCase{"ATabAtAStopIsEightBlanks", "12345678\tx", "12345678        x"},
                      PromptCase{"LineEndsStartTheColumnsAgain", "a\rbc\td", "a\nbc      d"},
                      PromptCase{"BackslashTakesTheNext", "\\%m\\\\", "%m\\"},
                      PromptCase{"AnEmptyPrompt", "", ""}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

TEST_F(LoopInput, TheFoldersExpandThePromptOnceTheyAreThere) {
    std::string given;
    // Once this hook is set it takes over the whole expansion. It must receive the format as the
    // user wrote it, with %f still in place, and its result is the prompt unchanged.
    loop_hooks().format_prompt = [&](std::string_view format) {
        given = format;
        return std::string("[folder]");
    };
    ASSERT_EQ(set_var("prompt", "=", "%f> "), 0);
    EXPECT_EQ(loop_prompt(), "[folder]");
    EXPECT_EQ(given, "%f> ");
}

// One end of input: whether it came from a terminal, how ignoreeof is set, and the action, command
// line and printed text expected.
struct EndCase {
    const char* name;
    bool terminal;
    const char* ignoreeof;  // null: unset
    EndOfInput action;
    std::string line;
    std::string printed;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class EndOfInputTable : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndOfInputTable, Decides) {
    const EndCase& c = GetParam();
    GuiFake gui;
    register_variable_commands();
    loop_start();
    // Three states are told apart: null leaves ignoreeof unset, an empty string sets it without a
    // command, and other text is a command to run in place of quitting.
    if (c.ignoreeof) {
        ASSERT_EQ(set_var("ignoreeof", "=", c.ignoreeof), 0);
    }
    const EndOfInputStep step = loop_end_of_input(c.terminal);
    EXPECT_EQ(step.action, c.action);
    EXPECT_EQ(step.line, c.line);
    EXPECT_EQ(gui.rec().printed, c.printed);
}

// The new line moves the terminal off the prompt when the loop quits or reads again; it is left
// out when a command runs instead. Input that is no terminal quits whatever ignoreeof says, since
// reading it again would meet the same end.
INSTANTIATE_TEST_SUITE_P(
    Table, EndOfInputTable,
    ::testing::Values(
        EndCase{"ATerminalQuitsOnANewLine", true, nullptr, EndOfInput::quit, "", "\n"},
        EndCase{"IgnoredWithANewLine", true, "", EndOfInput::read_again, "", "\n"},
        EndCase{"TheValueRunsInstead", true, "echo bye", EndOfInput::run, "echo bye", ""},
        EndCase{"OtherInputQuitsWithoutANewLine", false, nullptr, EndOfInput::quit, "", ""},
        EndCase{"OtherInputIgnoresIgnoreeof", false, "", EndOfInput::quit, "", ""}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// 99 ends of input in a row are passed over and the 100th quits; a line
// read between them starts the count again.
TEST_F(LoopInput, IgnoreeofPassesOverNinetyNineEndsInARow) {
    ASSERT_EQ(set_var("ignoreeof"), 0);
    for (int i = 0; i < 98; ++i) ASSERT_EQ(loop_end_of_input(true).action, EndOfInput::read_again);
    // Without this restart the 98 ends above would count on, and the second one of the next loop
    // would be the 100th and quit.
    loop_line_read();
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ(loop_end_of_input(true).action, EndOfInput::read_again) << i;
    EXPECT_EQ(loop_end_of_input(true).action, EndOfInput::quit);
    EXPECT_EQ(loop_end_of_input(true).action, EndOfInput::quit);  // and after a refused quit
    // Reaching the limit does not reset the count, as the repeated quit above shows; reading a
    // line does.
    loop_line_read();
    EXPECT_EQ(loop_end_of_input(true).action, EndOfInput::read_again);
}

// An unset newline variable and one set without a value both give nullopt, so the caller has no
// command to run; a value comes back as the command line.
TEST_F(LoopInput, AnEmptyLineRunsNewline) {
    EXPECT_EQ(loop_empty_line(), std::nullopt);
    ASSERT_EQ(set_var("newline"), 0);
    EXPECT_EQ(loop_empty_line(), std::nullopt);
    ASSERT_EQ(set_var("newline", "=", "next"), 0);
    EXPECT_EQ(loop_empty_line(), "next");
}

TEST_F(LoopInput, TheRefreshRunsUnlessHeldAndItsErrorsAreReported) {
    int runs = 0;
    loop_refresh();  // no hook: nothing to do
    loop_hooks().refresh_all = [&] {
        // The count goes up before the test, so the second run is counted and then raises. The
        // held call in between must not reach the hook, or the error would come too early.
        if (++runs == 2) except_Raise("dpipe_err_Closed", "refresh");
    };
    loop_refresh();
    ov_engine().engine_flags |= EF_NO_REFRESH;
    loop_refresh();
    EXPECT_EQ(runs, 1);
    ov_engine().engine_flags &= ~EF_NO_REFRESH;
    loop_refresh();
    EXPECT_EQ(runs, 2);
    // The exception does not leave loop_refresh: it turns into one message box naming the error
    // and a last status of -1.
    ASSERT_EQ(gui_.rec().boxes.size(), 1u);
    EXPECT_NE(gui_.rec().boxes[0].text.find("dpipe_err_Closed"), std::string::npos);
    EXPECT_EQ(ov_engine().last_status, -1);
}

std::vector<std::string> asked;
// Stands in for the user at the verify question: it records the prompt and answers no, so the
// length of asked tells how often a question was put.
bool answer_no(const char* prompt, std::string& line) {
    asked.emplace_back(prompt);
    line = "no";
    return true;
}

// At a terminal a refused quit lets the user type on; at the lasting end
// of other input nothing is asked and the program ends.
TEST_F(LoopInput, QuittingAtTheEndOfInput) {
    asked.clear();
    msgout_set_line_reader(answer_no);
    ASSERT_EQ(set_var("verify", "=", "quit"), 0);
    // True goes with the loop reading on: the question was asked once and the quit refused.
    EXPECT_TRUE(loop_quit(true));
    EXPECT_EQ(asked.size(), 1u);

    asked.clear();
    bool ended = false;
    // Quitting arrives as an ov_exit_request exception, which lets the test see the exit code
    // while its own process goes on.
    try {
        (void)loop_quit(false);
    } catch (const ov_exit_request& request) {
        ended = request.code == 0;
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(asked.empty());

    ov_engine().engine_flags |= EF_NO_REFRESH;  // even a forced quit is refused here
    EXPECT_FALSE(loop_quit(false));
}

}  // namespace
