// The choice prompt at a terminal: what is shown and echoed, the default
// standing on the input line, the confirmation, and the cut answer of
// choose_one.  (The ask command as a script uses it: tests/scripts/ask.t.)
#include "shell/ask.h"

#include <gtest/gtest.h>

#include "term/key_script.h"
#include "shell/engine_state.h"
#include "term/line_input.h"
#include "shell/cmdline.h"
#include "shell/msgout.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"

namespace {

// Asks questions in three ways and checks who is asked and what comes back. The terminal tests
// install read_reply as the line reader and feed it typed keys through KeyScript and
// ScriptedInput; the key script collects what the terminal showed, while the fake front end
// records the printed text. The confirm_if_answerable test puts in a reader that counts its calls.
// The ask command tests run whole lines through cmd_line and queue the front end's answers before
// each one. The line reader is global, so each test that sets it also puts it back.
class ChoosePrompt : public ::testing::Test {
protected:
    void SetUp() override { msgout_set_line_reader(read_reply); }
    void TearDown() override { msgout_set_line_reader(nullptr); }

    GuiFake gui_;
};

// A result of 0 is an answer taken, 1 one that was not confirmed, and -1 the end of the input. The
// keys hold the bytes as typed, with \x15 erasing the line so far. A null deflt means no default.
struct ChooseCase {
    const char* name;
    std::string keys;
    const char* deflt;
    strvec choices;
    uint32_t flags;
    int result;
    std::string answer;
    std::string screen;   // what the terminal showed ("*": not looked at)
    std::string printed;  // what went to the output
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChooseCase. It then names the row in messages instead of dumping the members.
void PrintTo(const ChooseCase& c, std::ostream* os) {
    *os << c.name;
}

// ChoosePrompt is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class ChooseTable : public ChoosePrompt, public ::testing::WithParamInterface<ChooseCase> {};

TEST_P(ChooseTable, TakesTheAnswer) {
    const ChooseCase& c = GetParam();
    KeyScript keys(c.keys);
    // Reads from keys, so it is declared after it and destroyed before it.
    ScriptedInput input(keys);
    dynstr answer;
    EXPECT_EQ(choose_one_dyn(&answer, "Which?", c.deflt, c.choices, c.choices.size(), c.flags),
              c.result);
    // The answer counts only when one was taken; for other results the row's answer text is not
    // compared.
    if (c.result == 0) {
        EXPECT_EQ(answer.text, c.answer);
    }
    // The confirming rows use "*", as their second question would also stand on the screen.
    if (c.screen != "*") {
        EXPECT_EQ(keys.screen, c.screen);
    }
    EXPECT_EQ(gui_.rec().printed, c.printed);
}

// Choices are numbered from 1. The list goes to the output and not to the terminal, so the rows
// expect it in printed while the question and its echo are in screen.
const std::string list3 = " 1) red\n 2) green\n 3) blue\n";

// With the default abc on the line, \x15 wipes three characters, each shown as "\b \b", before xyz
// is echoed. MustPickRefusesOtherText is asked three times: pink and 0 each draw the refusal, then
// "3 " passes despite its trailing blank and picks blue. In DigitsWithoutAListAreText the string
// is written in two pieces because a hex escape takes every hex digit that follows, so "\x152"
// would be a single character.
INSTANTIATE_TEST_SUITE_P(
    Table, ChooseTable,
    ::testing::Values(
        ChooseCase{"HiddenInputIsNotEchoed",
                   "hunter2\n",
                   nullptr,
                   {},
                   CHOOSE_HIDDEN,
                   0,
                   "hunter2",
                   "Which? \n",
                   ""},
        ChooseCase{"HiddenInputTakesTheDefaultOnAnEmptyLine",
                   "\n",
                   "dflt",
                   {},
                   CHOOSE_HIDDEN,
                   0,
                   "dflt",
                   "Which? \n",
                   ""},
        ChooseCase{"TheDefaultStandsOnTheLine", "\n", "abc", {}, 0, 0, "abc", "Which? abc\n", ""},
        ChooseCase{"TheDefaultCanBeErased",
                   std::string("\x15xyz\n"),
                   "abc",
                   {},
                   0,
                   0,
                   "xyz",
                   "Which? abc\b \b\b \b\b \bxyz\n",
                   ""},
        ChooseCase{"ANumberPicksAChoice",
                   "2\n",
                   nullptr,
                   {"red", "green", "blue"},
                   0,
                   0,
                   "green",
                   "Which? 2\n",
                   list3},
        ChooseCase{"ZeroAsksForAFreeAnswer",
                   "0\nmauve\n",
                   nullptr,
                   {"red", "green", "blue"},
                   0,
                   0,
                   "mauve",
                   "Which? 0\nYour answer: mauve\n",
                   list3},
        ChooseCase{"MustPickRefusesOtherText",
                   "pink\n0\n3 \n",
                   nullptr,
                   {"red", "green", "blue"},
                   CHOOSE_MUST_PICK,
                   0,
                   "blue",
                   "Which? pink\nWhich? 0\nWhich? 3 \n",
                   list3 + "Please answer with one of the choices.\n" +
                       "Please answer with one of the choices.\n"},
        ChooseCase{"MustPickTakesAChoicesText",
                   "blue\n",
                   nullptr,
                   {"red", "green", "blue"},
                   CHOOSE_MUST_PICK,
                   0,
                   "blue",
                   "Which? blue\n",
                   list3},
        ChooseCase{"ANumberBeyondTheListIsAskedAgain",
                   "4\n1\n",
                   nullptr,
                   {"red", "green", "blue"},
                   0,
                   0,
                   "red",
                   "Which? 4\nWhich? 1\n",
                   list3 + "There is no choice 4.\n"},
        // One choice equal to the default shows no list, so digits are text.
        ChooseCase{"DigitsWithoutAListAreText",
                   "\x15"
                   "2\n",
                   "only",
                   {"only"},
                   0,
                   0,
                   "2",
                   "Which? only\b \b\b \b\b \b\b \b2\n",
                   ""},
        ChooseCase{"EndOfInputCancels", "", nullptr, {}, 0, -1, "", "Which? ", ""},
        ChooseCase{"TheSelectionIsConfirmed",
                   "red\ny\n",
                   nullptr,
                   {},
                   CHOOSE_CONFIRM,
                   0,
                   "red",
                   "*",
                   "Selection was: red\n"},
        ChooseCase{"ASelectionNotConfirmed",
                   "red\nn\n",
                   nullptr,
                   {},
                   CHOOSE_CONFIRM,
                   1,
                   "red",
                   "*",
                   "Selection was: red\n"}));

// The message differs from the "Selection was:" of the table rows because there is a default and
// the answer is not the same text: the default lt is shown with what it became.
TEST_F(ChoosePrompt, ConfirmingADefaultShowsWhatItExpandsTo) {
    // \x15 has to come first, since lt already stands on the input line and the typed text would
    // be added behind it. The y answers the confirmation.
    KeyScript keys("\x15long text\ny\n");
    ScriptedInput input(keys);
    dynstr answer;
    EXPECT_EQ(choose_one_dyn(&answer, "Which?", "lt", {}, 0, CHOOSE_CONFIRM), 0);
    EXPECT_EQ(answer.text, "long text");
    EXPECT_EQ(gui_.rec().printed, "lt: expands to: long text\n");
}

// The 600 typed characters come back as the first 512, and the result is still 0: a cut answer
// counts as an answer.
TEST_F(ChoosePrompt, ChooseOneCutsTheAnswerTo512Characters) {
    KeyScript keys(std::string(600, 'a') + "\n");
    ScriptedInput input(keys);
    std::string answer;
    EXPECT_EQ(choose_one(answer, "Which?", nullptr, {}, 0, 0), 0);
    EXPECT_EQ(answer, std::string(512, 'a'));
}

}  // namespace

namespace {

// A question no one can answer takes no line of the input and gives the
// answer it was told to give.
TEST(ConfirmIfAnswerable, OnlyWhereSomeoneCanAnswer) {
    GuiFake gui;
    // Static so that the reader below can count without a capture; a lambda with captures would
    // not convert to a plain function pointer.
    static int asked = 0;
    // The initializer runs only once per process, so a repeated run of this test needs the reset.
    asked = 0;
    const line_reader_fn before = msgout_set_line_reader([](const char*, std::string& line) {
        ++asked;
        line = "yes";
        return true;
    });
    EngineState& st = ov_engine();
    // With this flag set nobody can answer, and the first argument comes back unchanged; it is
    // tried with 2 and 4 to show that it is not a fixed value.
    st.engine_flags |= EF_NOT_TTY;
    EXPECT_EQ(confirm_if_answerable(2, 1, "overwrite?"), 2);
    EXPECT_EQ(confirm_if_answerable(4, 1, "overwrite?"), 4);
    EXPECT_EQ(asked, 0);
    st.engine_flags &= ~EF_NOT_TTY;
    // The same call as before, but now the reader is asked once and its "yes" gives 1 instead of
    // the 2 that stood ready.
    EXPECT_EQ(confirm_if_answerable(2, 1, "overwrite?"), 1);
    EXPECT_EQ(asked, 1);
    // The flag is set again to show that it does not matter in window mode: the question goes to
    // the fake front end, which records it and gives its own answer.
    st.engine_flags |= EF_NOT_TTY;
    st.gui_mode = 2;
    gui.rec().confirm_answer = 1;
    EXPECT_EQ(confirm_if_answerable(2, 1, "overwrite?"), 1) << "the windows always ask";
    EXPECT_EQ(gui.rec().questions.size(), 1u);
    st.gui_mode = 0;
    msgout_set_line_reader(before);
}

}  // namespace

namespace {

// The ask command puts its question to the front end in use and takes the
// answer it gives: a yes/no question under the windows' kinds, a choice
// (numbered or free, shown or hidden) on any front end.
class AskFrontEnd : public ::testing::Test {
protected:
    // Besides ask itself the tests need the variable commands, as they clear variables with unset
    // between rows.
    void SetUp() override {
        register_ask_commands();
        register_variable_commands();
    }
    // Gives an unset variable a visible text, so that it differs from an empty one and no string
    // is built from null.
    static std::string var(const char* name) {
        const char* v = get_var(name);
        return v ? v : "<unset>";
    }
    GuiFake gui;
};

// The front end's answer decides the status of the command: yes (1) gives 0, no (2) gives 1 and
// cancel (4) gives -1.
TEST_F(AskFrontEnd, AYesNoQuestionTakesTheFrontEndsAnswer) {
    struct Case {
        const char* line;
        int answer;  // the front end's: 1 yes, 2 no, 4 cancel
        int status;
        std::vector<std::string> asked;  // the recorded call's arguments
    };
    // The first recorded argument is the default answer in the same numbers: 1 when -d is absent,
    // 2 for "-d n" and 4 for "-d c". The row "-d c" answered with 1 shows that the default does
    // not override the answer given.
    const Case cases[] = {
        {"ask \"Go on?\"", 1, 0, {"1", "Go on?"}},
        {"ask \"Go on?\"", 2, 1, {"1", "Go on?"}},
        {"ask \"Go on?\"", 4, -1, {"1", "Go on?"}},
        {"ask -d n \"Go on?\"", 2, 1, {"2", "Go on?"}},
        {"ask -d c \"Go on?\"", 1, 0, {"4", "Go on?"}},
    };
    // Under this kind of front end a yes/no question arrives as a confirm call, which is what the
    // rows look for.
    gui.rec().kind = FrontEndKind::windows_starting;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Calls pile up over the rows, and the check below wants exactly one.
        gui.rec().calls.clear();
        gui.rec().script.confirm.push_back(c.answer);
        EXPECT_EQ(cmd_line(c.line, nullptr), c.status);
        const std::vector<GuiCall> asked = gui.rec().calls_named("confirm");
        // Must hold before asked[0] is read, so it ends the test instead of going on.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].args, c.asked);
    }
    // An answer left in the queue would mean that some question was never put.
    EXPECT_TRUE(gui.rec().script.used_up());
}

// The recorded call holds the question, the default, the flags in hex and then the choices.
// Without a default option the first choice, red, is the default, and with no choices at all it is
// recorded as "(null)". A cancelled choice gives -1 and leaves the variable unset.
TEST_F(AskFrontEnd, AChoiceOffersTheChoicesAndSetsTheVariable) {
    struct Case {
        const char* line;
        GuiScript::Choice answer;
        int status;
        std::vector<std::string> asked;  // the recorded call's arguments
        const char* value;  // the variable afterwards
    };
    const std::vector<Case> cases = {
        {"ask -i color \"Color?\" red green blue", {0, "green"}, 0,
         {"Color?", "red", "0x0", "red", "green", "blue"}, "green"},
        {"ask -m -i color \"Color?\" red green", {0, "red"}, 0,
         {"Color?", "red", "0x1", "red", "green"}, "red"},
        {"ask -n -i code \"Code?\"", {0, "1234"}, 0, {"Code?", "(null)", "0x10"}, "1234"},
        {"ask -i color \"Color?\" red green", {-1, ""}, -1,
         {"Color?", "red", "0x0", "red", "green"}, "<unset>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        (void)cmd_line("unset color code", nullptr);
        gui.rec().calls.clear();
        // Queued before the line runs, because the front end takes its answer from this queue
        // during the command.
        gui.rec().script.choose_one.push_back(c.answer);
        EXPECT_EQ(cmd_line(c.line, nullptr), c.status);
        const std::vector<GuiCall> asked = gui.rec().calls_named("choose_one");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].args, c.asked);
        // The rows use two variables; the one to read is told by whether the line contains "code",
        // which the color lines do not.
        EXPECT_EQ(var(std::string(c.line).find("code") != std::string::npos ? "code" : "color"),
                  c.value);
    }
    EXPECT_TRUE(gui.rec().script.used_up());
}

}  // namespace
