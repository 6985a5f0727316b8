// The option parser of commands: which words are options, what values they
// take, where the operands begin, and that text from a message is always an
// operand.
#include "shell/cmd_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/var_hooks.h"
#include "support/gui_fake.h"

namespace {

// The rows x and y share the word "-both", so that one word gives two options, in row order.
// "-none" must match as a whole word: the table has no row for o or e, so it could not be read
// letter by letter.
constexpr CmdOption table[] = {
    {'a'}, {'b'}, {'p', true}, {'n', false, "-none"}, {'x', false, "-both"}, {'y', false, "-both"},
};

// The options given as "a b p=value", the operands' index after "|".
std::string shown(const CmdOptions& o) {
    std::string out;
    for (const GivenOption& g : o.given) {
        if (!out.empty()) out += ' ';
        out += g.letter;
        // The mark tells a value that is still a data word from typed text of the same spelling:
        // data_word("-b") shows as "p=-b(data)", a typed "-b" as "p=-b".
        if (g.value) out += "=" + std::string(*g.value) + (is_data(*g.value) ? "(data)" : "");
    }
    return out + "|" + std::to_string(o.operands);
}

struct Case {
    const char* name;
    // The words leave out the command name, but the index in want counts it.
    strvec words;
    std::string want;
};

class Options : public ::testing::TestWithParam<Case> {};

TEST_P(Options, AreRead) {
    GuiFake gui;
    const Case& c = GetParam();
    strvec argv = c.words;
    // Parsing starts at index 1 by default, so the name has to fill index 0: "-a -b x" becomes
    // four words and its operands begin at 3.
    argv.insert(argv.begin(), Word("cmd"));
    const CmdOptions o = parse_cmd_options(argv, table);
    EXPECT_FALSE(o.done) << gui.rec().printed;
    EXPECT_EQ(shown(o), c.want);
    EXPECT_EQ(gui.rec().printed, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    ::testing::Values(
        Case{"none", {}, "|1"},
        Case{"operands_only", {"x", "-a"}, "|1"},
        Case{"letters", {"-a", "-b", "x"}, "a b|3"},
        Case{"together", {"-ba", "x"}, "b a|2"},
        Case{"value_next_word", {"-p", "5", "x"}, "p=5|3"},
        Case{"value_in_the_word", {"-ap5", "x"}, "a p=5|2"},
        Case{"value_that_looks_like_an_option", {"-p", "-a"}, "p=-a|3"},
        Case{"value_from_a_message_stays_data", {"-p", data_word("-b")}, "p=-b(data)|3"},
        Case{"double_dash_ends", {"-a", "--", "-b"}, "a|3"},
        Case{"lone_dash_is_an_operand", {"-", "-a"}, "|1"},
        Case{"negative_number_is_an_operand", {"-5", "-a"}, "|1"},
        Case{"long_word", {"-none", "x"}, "n|2"},
        Case{"long_word_of_two_letters", {"-both"}, "x y|2"},
        Case{"data_word_is_an_operand", {data_word("-a"), "-b"}, "|1"},
        Case{"data_word_after_options", {"-a", data_word("-b")}, "a|2"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(OptionRefusals, NameTheCommandShowTheUsageAndFail) {
    struct Refusal {
        strvec argv;
        std::string first_line;
    };
    // In "-fZ" the f is a known option, yet the report names the whole word and not the letter
    // that failed. The "-p" of the last case is the final word, so nothing is left to be its
    // value.
    const Refusal cases[] = {
        {{"save", "-Z"}, "save: unknown option -Z\n"},
        {{"save", "-fZ", "x"}, "save: unknown option -fZ\n"},
        {{"save", "-p"}, "save: option -p needs a value\n"},
    };
    constexpr CmdOption save_table[] = {{'f'}, {'p', true}};
    var_hooks().library_dir = OV_SOURCE_LIB_DIR;
    for (const Refusal& c : cases) {
        // A new fake for each case, so that printed holds the text of this refusal alone.
        GuiFake gui;
        const CmdOptions o = parse_cmd_options(c.argv, save_table);
        // An assertion, because the next check dereferences done.
        ASSERT_TRUE(o.done) << c.argv[1];
        EXPECT_EQ(*o.done, -1);
        const std::string& printed = gui.rec().printed;
        EXPECT_EQ(printed.substr(0, c.first_line.size()), c.first_line);
        // The usage lines of the command's help follow, and nothing more.
        EXPECT_NE(printed.find("\nUsage: save "), std::string::npos) << printed;
        // An empty line here would mean that more of the help than its usage lines was printed.
        EXPECT_EQ(printed.find("\n\n"), std::string::npos) << printed;
    }
}

TEST(OptionRefusals, HelpIsShownAndEndsTheCommand) {
    GuiFake gui;
    // "-Z" is in no row, but "-?" comes first and ends the parse, so nothing is reported. The
    // topic differs from argv[0] to show that the rules choose the help shown.
    const strvec argv{"copy", "-f", "-?", "-Z"};
    constexpr CmdOption copy_table[] = {{'f'}};
    const CmdOptions o = parse_cmd_options(argv, copy_table, {.topic = "save"});
    ASSERT_TRUE(o.done);
    EXPECT_EQ(*o.done, 1);
    EXPECT_EQ(gui.rec().help_topics, (std::vector<std::string>{"save"}));
    EXPECT_EQ(gui.rec().printed, "");
}

TEST(OptionRules, AnUnknownFirstLetterCanBeginTheOperands) {
    GuiFake gui;
    constexpr CmdOption echo_table[] = {{'n'}};
    const CmdOptionRules text_first{.unknown_is_operand = true};
    struct TextCase {
        strvec words;
        std::string want;
    };
    // "-zed" begins with an unknown letter and so is the first operand, which leaves the "-n"
    // after it unread. In "-nz" the known n comes first: the word stays an option word, the z is
    // not reported, and the operands begin at "x".
    const TextCase cases[] = {
        {{"echo", "-zed", "-n"}, "|1"},
        {{"echo", "-nz", "x"}, "n|2"},
        {{"echo", "-n", "-zed"}, "n|2"},
    };
    for (const TextCase& c : cases) {
        const CmdOptions o = parse_cmd_options(c.words, echo_table, text_first);
        EXPECT_FALSE(o.done);
        EXPECT_EQ(shown(o), c.want) << c.words[1];
    }
    EXPECT_EQ(gui.rec().printed, "");
}

TEST(OptionRules, ParsingMayStartFurtherOn) {
    const strvec argv{"history", "5", "-r", "x"};
    constexpr CmdOption history_table[] = {{'r'}};
    const CmdOptions o = parse_cmd_options(argv, history_table, {}, 2);
    // The index counts from the start of argv, not from the word where parsing began.
    EXPECT_EQ(shown(o), "r|3");
    EXPECT_TRUE(option_given(o, 'r'));
    EXPECT_FALSE(option_given(o, 'h'));
}

TEST(OptionValues, TheLastValueCounts) {
    // The value is given once as the next word and once in the word itself; both forms feed the
    // same option.
    const strvec argv{"cmd", "-p", "1", "-p2"};
    const CmdOptions o = parse_cmd_options(argv, table);
    ASSERT_NE(option_value(o, 'p'), nullptr);
    EXPECT_EQ(*option_value(o, 'p'), "2");
    EXPECT_EQ(option_value(o, 'a'), nullptr);
}

}  // namespace
