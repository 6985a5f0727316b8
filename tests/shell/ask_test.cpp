// The choice prompt at a terminal: what is shown and echoed, the default
// standing on the input line, the confirmation, and the cut answer of
// choose_one.  (The ask command as a script uses it: tests/scripts/ask.t.)
#include "shell/ask.h"

#include <gtest/gtest.h>

#include "term/key_script.h"
#include "shell/engine_state.h"
#include "term/line_input.h"
#include "shell/msgout.h"
#include "support/gui_fake.h"

namespace {

class ChoosePrompt : public ::testing::Test {
protected:
    void SetUp() override { msgout_set_line_reader(read_reply); }
    void TearDown() override { msgout_set_line_reader(nullptr); }

    GuiFake gui_;
};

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

void PrintTo(const ChooseCase& c, std::ostream* os) {
    *os << c.name;
}

class ChooseTable : public ChoosePrompt, public ::testing::WithParamInterface<ChooseCase> {};

TEST_P(ChooseTable, TakesTheAnswer) {
    const ChooseCase& c = GetParam();
    KeyScript keys(c.keys);
    ScriptedInput input(keys);
    dynstr answer;
    EXPECT_EQ(choose_one_dyn(&answer, "Which?", c.deflt, c.choices, c.choices.size(), c.flags),
              c.result);
    if (c.result == 0) {
        EXPECT_EQ(answer.text, c.answer);
    }
    if (c.screen != "*") {
        EXPECT_EQ(keys.screen, c.screen);
    }
    EXPECT_EQ(gui_.rec().printed, c.printed);
}

const std::string list3 = " 1) red\n 2) green\n 3) blue\n";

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

TEST_F(ChoosePrompt, ConfirmingADefaultShowsWhatItExpandsTo) {
    KeyScript keys("\x15long text\ny\n");
    ScriptedInput input(keys);
    dynstr answer;
    EXPECT_EQ(choose_one_dyn(&answer, "Which?", "lt", {}, 0, CHOOSE_CONFIRM), 0);
    EXPECT_EQ(answer.text, "long text");
    EXPECT_EQ(gui_.rec().printed, "lt: expands to: long text\n");
}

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
    static int asked = 0;
    asked = 0;
    const line_reader_fn before = msgout_set_line_reader([](const char*, std::string& line) {
        ++asked;
        line = "yes";
        return true;
    });
    EngineState& st = ov_engine();
    st.engine_flags |= EF_NOT_TTY;
    EXPECT_EQ(confirm_if_answerable(2, 1, "overwrite?"), 2);
    EXPECT_EQ(confirm_if_answerable(4, 1, "overwrite?"), 4);
    EXPECT_EQ(asked, 0);
    st.engine_flags &= ~EF_NOT_TTY;
    EXPECT_EQ(confirm_if_answerable(2, 1, "overwrite?"), 1);
    EXPECT_EQ(asked, 1);
    st.engine_flags |= EF_NOT_TTY;
    st.gui_mode = 2;
    gui.rec().confirm_answer = 1;
    EXPECT_EQ(confirm_if_answerable(2, 1, "overwrite?"), 1) << "the windows always ask";
    EXPECT_EQ(gui.rec().questions.size(), 1u);
    st.gui_mode = 0;
    msgout_set_line_reader(before);
}

}  // namespace
