// Dynamic conditions: their values, their watches and the toggle of a
// value condition.
#include "shell/dyncond.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "general/callback.h"
#include "shell/cmdline.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"

namespace {

// Adds to the set_options list directly, which is where the conditions look up their $ names.
void store(const char* name, const char* value) {
    option_list_add(OptionListId::set_options, name, value);
}

struct CondCase {
    const char* name;
    std::string condition;
    // Nothing and 0 are different outcomes: 0 is a condition that is false, nothing is one that
    // could not be evaluated.
    std::optional<int64_t> value;  // nothing: an error
    // Empty by default, so each case that yields a value also checks that no message was printed.
    std::string printed = "";
};

class DyncondValue : public ::testing::TestWithParam<CondCase> {
protected:
    // The values are chosen for how they compare: "9" and "-5" count as numbers, while "9a" is
    // compared as text, where '9' sorts after the '1' of "10" and "$nine_a < 10" is 0.
    void SetUp() override {
        store("name", "abc");
        store("nine", "9");
        store("nine_a", "9a");
        store("minus", "-5");
        store("digits_first", "12abc");
        store("l", "a, b, c");
        store("long_value", std::string(500, 'v').c_str());
    }
    GuiFake gui;
};

TEST_P(DyncondValue, Is) {
    const CondCase& c = GetParam();
    EXPECT_EQ(dyncond_eval(c.condition), c.value);
    EXPECT_EQ(gui.rec().printed, c.printed);
}

std::string repeated(const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

// The operands are picked so that a wrong grouping changes the result. "2 == 2 == 2" is 1 == 2, so
// 0; "0 == 1 < 2" is 0 == 1, so 0, where grouping to the left would give 0 < 2, so 1. In
// LongChainOfNot the count is odd, so 0 ends as 1. DeepComparisons also leaves its 100000 groups
// open, relying on a missing close being accepted at the end.
const std::vector<CondCase> cond_cases = {
    // The side not taken reads no variable, so an unset one does not fail.
    {"SkippedSideOfAndIsNotExpanded", "$?connected && $use_pop", 0},
    {"SkippedSideOfOrIsNotExpanded", "$?name || $use_pop", 1},
    {"SkippedGroupIsNotExpanded", "0 && ($nosuch == 1 || $other)", 0},
    {"TakenSideIsExpanded", "$?name && $nosuch", std::nullopt,
     "nosuch is not set\nthe condition left 0 values where it should leave one\n"},
    // And and or give the right side's own value.
    {"AndGivesTheRightValue", "1 && 5", 5},
    {"OrGivesTheRightValue", "0 || 7", 7},
    {"OrOfATrueLeftIsOne", "3 || 7", 1},
    // Grouping and binding.
    {"EqualityGroupsToTheLeft", "2 == 2 == 2", 0},
    {"EqualityChainOfOnes", "1 == 1 == 1", 1},
    {"LessBindsTighterThanEquality", "0 == 1 < 2", 0},
    {"NotBindsTighterThanEquality", "!2 == 1", 0},
    {"AndBindsTighterThanOr", "1 || 0 && 0", 1},
    {"Parentheses", "(1 || 0) && 0", 0},
    {"MissingCloseAtTheEndIsAccepted", "(1 == 1", 1},
    {"CloseWithoutOpen", "1 )", std::nullopt, "the condition goes on after its end\n"},
    // Operands.
    {"NotOfAnUnsetTest", "!$?x", 1},
    {"StringComparison", "$name == abc", 1},
    {"StringsCompareByteByByte", "$name < abd", 1},
    {"NumbersCompareAsNumbers", "$nine < 10", 1},
    {"DigitsWithALetterCompareAsText", "$nine_a < 10", 0},
    {"NegativeValueIsANumber", "$minus < 1", 1},
    {"AStringIsTrueByItsLeadingNumber", "$digits_first", 12},
    {"AWordIsFalse", "abc", 0},
    {"MembershipTest", "$?l:(b) && !$?l:(d)", 1},
    {"ModifierOfAReference", "$name:u == ABC", 1},
    {"BytesAbove127AreWordCharacters", "caf\xc3\xa9 == caf\xc3\xa9", 1},
    // Errors.
    {"EmptyCondition", "", std::nullopt, "the condition left 0 values where it should leave one\n"},
    {"TwoValues", "1 2", std::nullopt, "the condition left 2 values where it should leave one\n"},
    {"PunctuationEndsAWord", "a.b", std::nullopt, "the condition goes on after its end\n"},
    {"SingleEqualsSign", "1 = 1", std::nullopt, "the condition goes on after its end\n"},
    // No fixed storage: long words, many values, deep nesting.
    {"LongWord", "$long_value == " + std::string(500, 'v'), 1},
    {"ManyValuesLeft", repeated("1 ", 12), std::nullopt,
     "the condition left 12 values where it should leave one\n"},
    {"DeepNesting", repeated("(", 100000) + "1" + repeated(")", 100000), 1},
    {"LongChainOfAnd", repeated("1 && ", 100000) + "1", 1},
    {"LongChainOfNot", repeated("!", 100001) + "0", 1},
    {"DeepComparisons", repeated("1 == (", 100000) + "1", 1},
};

INSTANTIATE_TEST_SUITE_P(Table, DyncondValue, ::testing::ValuesIn(cond_cases),
                         [](const ::testing::TestParamInfo<CondCase>& info) {
                             // The name becomes part of the test's name, where googletest accepts
                             // no blanks or punctuation and no duplicates.
                             return std::string(info.param.name);
                         });

// Watches.
int changes = 0;
// Ignores its arguments and counts in a global, so a test sees how often it was called but not for
// which variable.
int count_change(void*, callback_event*) {
    ++changes;
    return 0;
}

class Watch : public ::testing::Test {
protected:
    // The counter outlives a test, so it starts again from zero here.
    void SetUp() override { changes = 0; }
};

TEST_F(Watch, CallsBackWhenAVariableOfTheConditionChanges) {
    // Three names are referred to, a, b and c_1, in three forms: a value, a test and a comparison.
    // Each gets its own callback.
    std::unique_ptr<DyncondWatch> w =
        dyncond_watch("$a && $?b || $c_1 == x", count_change, nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->text, "$a && $?b || $c_1 == x");
    EXPECT_EQ(w->callbacks.size(), 3u);
    ASSERT_EQ(set_var("b"), 0);
    ASSERT_EQ(set_var("c_1", "=", "x"), 0);
    ASSERT_EQ(set_var("other"), 0);
    // Setting b and c_1 counts once each; other is not in the condition and adds nothing.
    EXPECT_EQ(changes, 2);
    // Unsetting a variable that is not set is no change, so the count goes from 2 to 3 only
    // through the set that follows.
    ASSERT_EQ(unset_var(OptionListId::set_options, "a"), 0);  // it was not set
    ASSERT_EQ(set_var("a"), 0);
    EXPECT_EQ(changes, 3);
    // Takes over the watch and removes its callbacks: the next change of a leaves the count at 3.
    dyncond_free(std::move(w));
    ASSERT_EQ(set_var("a", "=", "2"), 0);
    EXPECT_EQ(changes, 3);
    dyncond_free(nullptr);
}

struct WatchCase {
    const char* name;
    std::string condition;
    bool made;
    // Compared only when a watch is made; for a refused condition it has no meaning.
    size_t callbacks = 0;
};

// Uses WithParamInterface because Watch already derives from ::testing::Test; TestWithParam would
// bring in that base a second time.
class WatchTable : public Watch, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(WatchTable, IsMadeOrRefused) {
    const WatchCase& c = GetParam();
    std::unique_ptr<DyncondWatch> w = dyncond_watch(c.condition, count_change, nullptr);
    ASSERT_EQ(w != nullptr, c.made);
    if (w) {
        EXPECT_EQ(w->callbacks.size(), c.callbacks);
    }
}

// Makes references to n different names, each after a blank: names(2) is " $v0 $v1".
std::string names(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += " $v" + std::to_string(i);
    return s;
}

// Nine references are accepted and ten refused, and repeats count: "$a " ten times is refused
// although it names one variable. One bad reference refuses the whole condition, as in "$a == $".
// The condition need not be one that evaluates: nine values side by side still get their watch.
INSTANTIATE_TEST_SUITE_P(
    Table, WatchTable,
    ::testing::Values(WatchCase{"NoVariable", "1 == 1", true, 0},
                      WatchCase{"NineNames", names(9), true, 9},
                      WatchCase{"TenNames", names(10), false},
                      WatchCase{"TheSameNameTenTimes", repeated("$a ", 10), false},
                      WatchCase{"PositionalParameter", "$1 == a", false},
                      WatchCase{"DollarAtTheEnd", "$a == $", false},
                      WatchCase{"TestOfAName", "$?_x", true, 1}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

// The toggle runs the set or unset that makes the condition's variable
// follow the new state.
struct ToggleCase {
    const char* name;
    const char* condition;
    int state;
    const char* before;  // the variable v before, null: unset
    // Null means unset afterwards, which is not the same as "": turning on "$?v" sets v with an
    // empty value.
    const char* after;
};

class Toggle : public ::testing::TestWithParam<ToggleCase> {
protected:
    // The toggle works by running set and unset, so these commands must be registered before it is
    // called.
    void SetUp() override { register_variable_commands(OV_SOURCE_LIB_DIR); }
    // Clears the variable lookup of the messages, so that none stays installed for later tests.
    void TearDown() override { msgout_set_var_lookup(nullptr); }
    GuiFake gui;
};

TEST_P(Toggle, SetsTheVariable) {
    const ToggleCase& c = GetParam();
    // "verify" is a list variable of the library's descriptions.
    for (const char* name : {"v", "verify"}) {
        (void)unset_var(OptionListId::set_options, name);
        // Both variables get the same starting value, or both stay unset, so a case may use either
        // one.
        if (c.before) {
            ASSERT_GE(set_var(name, "=", c.before), 0);
        }
    }
    // Zero is expected even from the forms that run nothing; only the variable's value tells those
    // apart.
    EXPECT_EQ(dyncond_toggle(c.condition, c.state), 0);
    const std::string_view cond = c.condition;
    // The variable to check is found from the condition's text; a condition without "verify", even
    // one with no name such as "$?", is checked against v.
    const char* name = cond.find("verify") != std::string_view::npos ? "verify" : "v";
    const Option* o = find_option(OptionListId::set_options, name);
    if (c.after) {
        // Must stop the test here, since the next line reads through the pointer.
        ASSERT_TRUE(o);
        EXPECT_EQ(o->value, c.after);
    } else {
        EXPECT_FALSE(o);
    }
    EXPECT_EQ(gui.rec().printed, "");
}

// A test is switched by setting or unsetting, a plain value by storing 1 or 0: turning off "$v &&
// $?w" leaves v set to "0". Under a negation the state is reversed, so turning on "!$?v" unsets v.
// A membership test changes one word and keeps the others: "mkdir" becomes "mkdir,quit" and back.
// The word with a semicolon must not reach a command line, where it would end the command and
// start another, so the value stays "a".
INSTANTIATE_TEST_SUITE_P(
    Table, Toggle,
    ::testing::Values(ToggleCase{"TestOn", "$?v", 1, nullptr, ""},
                      ToggleCase{"TestOff", "$?v", 0, "x", nullptr},
                      ToggleCase{"NegatedTestOn", "!$?v", 1, "x", nullptr},
                      ToggleCase{"NegatedTestOff", "!$?v", 0, nullptr, ""},
                      ToggleCase{"ValueOn", "$v", 1, nullptr, "1"},
                      ToggleCase{"ValueOff", "$v && $?w", 0, "1", "0"},
                      ToggleCase{"AddAWord", "$?verify:(quit)", 1, "mkdir", "mkdir,quit"},
                      ToggleCase{"RemoveAWord", "$?verify:(quit)", 0, "mkdir,quit", "mkdir"},
                      // Forms that name no variable to flip run nothing.
                      ToggleCase{"MembershipWithoutTest", "$verify:(quit)", 1, "mkdir", "mkdir"},
                      ToggleCase{"NoReference", "v", 1, nullptr, nullptr},
                      ToggleCase{"WordOfOtherCharacters", "$?verify:(a;unset verify)", 0, "a", "a"},
                      ToggleCase{"NoName", "$?", 1, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.name); });

}  // namespace
