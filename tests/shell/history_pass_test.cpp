// The history pass over single lines: references, word selections,
// modifiers, and the spacing of separators and message lists.
#include "shell/history_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/argv.h"
#include "shell/engine_state.h"
#include "shell/history.h"
#include "shell/option_list.h"
#include "support/gui_fake.h"

namespace {

// The history every case starts with (numbers 1 to 4; size 10) and the
// caller's last command line.
void fill_history() {
    // The tables refer to these lines by number, so they must be the first lines added in a case
    // and stay in this order; a size of 10 keeps all four.
    set_history_size(10);
    add_history({"calc", "1+1"});
    add_history({"echo", "hello", "world"});
    add_history({"set", "x=1"});
    add_history({"echo", "'a;b'", "\"c|d\""});
}
// Word 0 is the command, so "!*" stands for words 1 to 3 and "!$" for "three".
const strvec previous = {"echo", "one", "two", "three"};

// Rows are filled in field order and may stop early, the rest taking the defaults below. A
// rejected line therefore has to spell out changed as false to reach its printed text.
struct PassCase {
    const char* name;
    const char* line;
    // The rewritten line, or null when the line is rejected.
    const char* expected;
    // True when a reference was replaced, not when the text merely differs: "a;b|c" comes back
    // with blanks added and "\!x" without its backslash, and both leave it false.
    bool changed = false;
    // Compared as a whole, so a row that leaves it empty also checks that the pass prints nothing.
    std::string printed = "";
    bool no_previous = false;
};

class HistoryPass : public ::testing::TestWithParam<PassCase> {
protected:
    void SetUp() override { fill_history(); }
    // As a member it exists before SetUp runs and until the test has ended, so it records what the
    // whole case prints.
    GuiFake gui;
};

TEST_P(HistoryPass, RewritesTheLine) {
    const PassCase& c = GetParam();
    auto r = history_pass(c.line, c.no_previous ? nullptr : &previous);
    if (!c.expected) {
        // The message is evaluated only when the expectation fails, that is when r holds a value,
        // so r->text is never read from an empty result.
        EXPECT_FALSE(r) << r->text;
    } else {
        // ASSERT leaves the test here when the line was rejected; the lines below need a value to
        // read.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text, c.expected);
        EXPECT_EQ(r->changed, c.changed);
    }
    EXPECT_EQ(gui.rec().printed, c.printed);
}

// Quoting decides whether a separator gets its blanks. In the line a\\;b the first backslash
// escapes the second, which leaves the ";" bare and spaced, while in a\;b the ";" itself is
// escaped and stays. In single quotes a backslash escapes nothing, so 'a\' is already closed
// before the ";".
const PassCase layout_cases[] = {
    {"plain_line_stands", "echo hello", "echo hello"},
    {"blanks_become_single", "  echo \t  a   b  ", "echo a b"},
    {"separators_stand_alone", "a;b|c", "a ; b | c"},
    {"separator_after_blank", "a ;b", "a ; b"},
    {"quoted_separators_kept", "echo 'a;b' \"c|d\"", "echo 'a;b' \"c|d\""},
    {"escaped_separator_kept", "echo a\\;b\\|c", "echo a\\;b\\|c"},
    {"escaped_backslash_then_separator", "echo a\\\\;b", "echo a\\\\ ; b"},
    {"blanks_inside_quotes_kept", "echo 'a  b' \"c\t d\"", "echo 'a  b' \"c\t d\""},
    // As the word splitter reads it: a quote without its match quotes
    // nothing, so the ";" after it is a separator there too.
    {"unmatched_quote_quotes_nothing", "echo \"a;b", "echo \"a ; b"},
    {"quote_inside_other_quotes", "echo '\"' ; x \"'\"", "echo '\"' ; x \"'\""},
    {"backslash_inside_single_quotes_is_plain", "echo 'a\\' ; x", "echo 'a\\' ; x"},
};
// The generator makes the row's name part of the test's name; gtest takes only letters, digits and
// underscores there, and no name twice in one table.
INSTANTIATE_TEST_SUITE_P(Layout, HistoryPass, ::testing::ValuesIn(layout_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a command word is split, at the point where its leading letters meet a list character:
// "d3,5{4}" becomes "d" and "3,5{4}". The tail is not examined further, so "d3x" gives "d 3x". A
// word with a "$", a quote, a backslash or a "/" stays whole, as does one that begins with list
// characters. None of this counts as a change.
const PassCase message_list_cases[] = {
    {"number_after_command", "d3", "d 3"},
    {"range_after_command", "p1-5", "p 1-5"},
    {"list_with_exclusion", "d3,5{4} x", "d 3,5{4} x"},
    {"dot_and_dollar", "p.", "p ."},
    {"star", "d*", "d *"},
    {"list_then_text_stays_in_its_word", "d3x", "d 3x"},
    {"argument_is_not_split", "echo x3", "echo x3"},
    {"command_after_separator_is_split", "echo x3;d3|p4", "echo x3 ; d 3 | p 4"},
    {"dollar_word_is_not_split", "$cmd3", "$cmd3"},
    {"escaped_word_is_not_split", "d\\x3", "d\\x3"},
    {"quoted_part_is_not_split", "\"d3\"", "\"d3\""},
    {"path_is_not_split", "x/3", "x/3"},
    {"list_characters_before_are_kept", "1-3", "1-3"},
};
INSTANTIATE_TEST_SUITE_P(MessageList, HistoryPass, ::testing::ValuesIn(message_list_cases),
                         [](const auto& info) { return std::string(info.param.name); });

const PassCase reference_cases[] = {
    {"bang_bang", "!!", "echo one two three", true},
    {"last_arguments", "x !*", "x one two three", true},
    {"last_word", "x !$", "x three", true},
    {"word_of_last", "x !:1", "x one", true},
    {"range_of_last", "x !:1-2", "x one two", true},
    {"range_from_zero", "x !:-1", "x echo one", true},
    {"range_to_second_to_last", "x !:2-", "x two", true},
    {"bang_bang_with_words", "x !!:*", "x one two three", true},
    {"text_around", "x!$y", "xthreey", true},
    {"numbered", "!1", "calc 1+1", true},
    {"newest_numbered", "!4", "echo 'a;b' \"c|d\"", true},
    {"lines_back", "!-4", "calc 1+1", true},
    {"prefix_newest_first", "!ec", "echo 'a;b' \"c|d\"", true},
    {"prefix_with_word", "!ca:1", "1+1", true},
    {"pattern", "!?hel*o?:2", "world", true},
    {"pattern_without_closing", "x !?wor", "x echo hello world", true},
    {"braced", "!{ca}x", "calc 1+1x", true},
    {"braced_with_selection", "!{2:1}", "hello", true},
    {"word_selection_without_colon", "!2$ !2*", "world hello world", true},
    {"arguments_of_a_two_word_line", "x !3* y", "x x=1 y", true},
    {"two_references", "!1 ; !3", "calc 1+1 ; set x=1", true},
    {"quoted_words_come_back_quoted", "x !4:1-2 ; y", "x 'a;b' \"c|d\" ; y", true},
    {"inside_single_quotes", "echo '!$'", "echo 'three'", true},
    {"substitute_in_first_word_that_matches", "!2:s/o/0/", "ech0 hello world", true},
    {"substitute_in_selection", "!2:2:s/o/0/", "w0rld", true},
    {"substitute_regex", "!2:s/l+/L/", "echo heLo world", true},
    {"substitute_other_delimiter_open_end", "!2:s|world|all", "echo hello all", true},
    {"substitute_then_more_text", "!1:s/1/2/ x", "calc 2+1 x", true},
    {"substitute_without_new_text", "!2:s/hello", "echo  world", true},
    {"modifier_letter_unknown_ends_reference", "!1:x", "calc 1+1:x", true},
};
INSTANTIATE_TEST_SUITE_P(References, HistoryPass, ::testing::ValuesIn(reference_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A backslash before "!" is dropped, inside either kind of quotes as well, and the "!" stays as
// plain text. Double quotes alone also keep a reference from being read, whereas single quotes do
// not.
const PassCase ordinary_bang_cases[] = {
    {"bang_at_end", "calc 5!", "calc 5!"},
    {"bang_before_blank", "calc 1 ! 2", "calc 1 ! 2"},
    {"bang_before_backslash", "echo !\\x", "echo !\\x"},
    {"escaped_bang", "echo \\!x", "echo !x"},
    {"escaped_bang_in_single_quotes", "echo '\\!x'", "echo '!x'"},
    {"escaped_bang_in_double_quotes", "echo \"a\\!b\"", "echo \"a!b\""},
    {"no_reference_in_double_quotes", "echo \"!!\"", "echo \"!!\""},
};
INSTANTIATE_TEST_SUITE_P(OrdinaryBang, HistoryPass, ::testing::ValuesIn(ordinary_bang_cases),
                         [](const auto& info) { return std::string(info.param.name); });

const PassCase failure_cases[] = {
    {"brace_not_closed", "!{1", nullptr, false, "history reference: \"}\" is missing\n"},
    {"line_not_there_yet", "!9", nullptr, false, "history line 9: not there yet\n"},
    {"line_zero", "!0", nullptr, false, "history lines are numbered from 1\n"},
    {"too_far_back", "!-5", nullptr, false, "history lines are numbered from 1\n"},
    {"prefix_not_found", "x !zz", nullptr, false, "zz: no match\n"},
    {"pattern_not_found", "!?zz?", nullptr, false, "zz: no match\n"},
    {"pattern_does_not_compile", "!?\\(?", nullptr, false,
     "regular expression: unbalanced parentheses\n"},
    {"no_previous_line", "!!", nullptr, false, "no previous command line\n", true},
    {"word_beyond_the_line", "!2:5", nullptr, false, "bad word selection in a history reference\n"},
    {"range_backwards", "!2:2-1", nullptr, false, "bad word selection in a history reference\n"},
    {"open_range_of_two_words", "!3:1-", nullptr, false,
     "bad word selection in a history reference\n"},
    {"two_selections", "!2:1:2", nullptr, false, "bad word selection in a history reference\n"},
    {"braced_with_text_left", "!{ca x}", nullptr, false,
     "bad word selection in a history reference\n"},
    {"substitute_finds_nothing", "!2:s/zz/y/", nullptr, false, "zz: no match\n"},
    {"substitute_pattern_does_not_compile", "!2:s/\\(/y/", nullptr, false,
     "regular expression: unbalanced parentheses\n"},
    {"substitute_without_delimiter", "!2:s", nullptr, false,
     "bad word selection in a history reference\n"},
    {"failure_in_single_quotes_rejects", "echo '!zz'", nullptr, false, "zz: no match\n"},
};
INSTANTIATE_TEST_SUITE_P(Failures, HistoryPass, ::testing::ValuesIn(failure_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// With history size 2 only lines 3 and 4 are kept.
TEST(HistoryPassKept, ALineNoLongerKeptIsReported) {
    fill_history();
    // This has to follow fill_history, which sets the size to 10 itself.
    set_history_size(2);
    GuiFake gui;
    EXPECT_FALSE(history_pass("!2", &previous));
    EXPECT_EQ(gui.rec().printed, "history line 2: no longer kept\n");
    EXPECT_EQ(history_pass("!3", &previous)->text, "set x=1");
}

TEST(HistoryPassKept, TheArgumentsOfAOneWordLineAreNothing) {
    add_history({"alone"});
    // An empty "*" is no error, unlike a word number beyond the line. It inserts nothing, and the
    // blanks on both sides of the reference remain, which gives two in a row.
    auto r = history_pass("x !1* y", nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "x  y");
}

// A pattern that would backtrack without end is an error, never "no match"
// (nor a hang).
TEST(HistoryPassKept, APatternTooComplexIsAnError) {
    // Thirty letters and no "b": the nested repeats can divide the letters in an enormous number
    // of ways before the match could be given up.
    add_history({std::string(30, 'a')});
    GuiFake gui;
    // The second "?" ends the pattern and is not part of it, as the message below shows.
    EXPECT_FALSE(history_pass("!?\\(a*\\)*b?", nullptr));
    EXPECT_EQ(gui.rec().printed, "regular expression \\(a*\\)*b: too complex to match\n");
}

// What the variables and the engine's state make of references.
struct ModeCase {
    const char* name;
    const char* variable;  // set (without a value), or null
    uint32_t flags;
    const char* line;
    const char* expected;  // null: rejected
    std::string printed = "";
};

// There is no SetUp here, because the variable and the flags differ from case to case; the test
// body prepares everything itself.
class HistoryPassMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(HistoryPassMode, DecidesWhatReferencesDo) {
    const ModeCase& c = GetParam();
    fill_history();
    // The empty value is enough: the modes go by the variable being present.
    if (c.variable) option_list_add(OptionListId::set_options, c.variable, "");
    // Assigned rather than added, so that a case runs with exactly the flags of its row.
    ov_engine().engine_flags = c.flags;
    GuiFake gui;
    // A line that begins with "-" is run without a previous line. A new row must not begin with
    // "-" unless it wants that.
    auto r = history_pass(c.line, c.line[0] == '-' ? nullptr : &previous);
    if (c.expected) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text, c.expected);
    } else {
        EXPECT_FALSE(r);
    }
    // This holds for kept references too: one that fails and is left as typed must not print its
    // message.
    EXPECT_EQ(gui.rec().printed, c.printed);
}

// A failed reference is kept alone and the rest of the line is still worked on: in "x !zz !1" the
// second one becomes "calc 1+1". With ignore_bang even "!!", which would succeed, stays.
const ModeCase mode_cases[] = {
    {"ignore_bang_looks_for_nothing", "ignore_bang", 0, "x !! !zz", "x !! !zz"},
    {"nonobang_keeps_a_failed_reference", "nonobang", 0, "x !zz !1", "x !zz calc 1+1"},
    {"nonobang_keeps_a_failed_bang_bang", "nonobang", 0, "-x !!", "-x !!"},
    {"nonobang_keeps_a_bad_selection", "nonobang", 0, "!2:9", "!2:9"},
    {"between_commands_of_a_list_lenient", nullptr, EF_IN_LIST, "x !zz", "x !zz"},
    // Script input consults no history and keeps such references as written,
    // so a script's "!=" and "!~" tests stand.
    {"script_input_makes_no_search", nullptr, EF_SCRIPT_INPUT, "!ca", "!ca"},
    {"script_input_looks_up_no_line", nullptr, EF_SCRIPT_INPUT, "!1", "!1"},
    {"script_input_keeps_its_operators", nullptr, EF_SCRIPT_INPUT, "if $a !~ b*", "if $a !~ b*"},
    {"script_input_still_has_the_last_line", nullptr, EF_SCRIPT_INPUT, "!$", "three"},
};
INSTANTIATE_TEST_SUITE_P(Modes, HistoryPassMode, ::testing::ValuesIn(mode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryPassMark, PrintOnlyModifierSetsTheMark) {
    fill_history();
    EXPECT_FALSE(history_print_only());
    auto r = history_pass("!2:p", &previous);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "echo hello world");
    // Taking the mark returns it and clears it, so that it applies to one line only; the next
    // check sees it gone.
    EXPECT_TRUE(history_take_print_only());
    EXPECT_FALSE(history_print_only());
}

// Separators are told by the splitter from what the pass leaves: a ";" or
// "|" that came quoted or escaped, typed or from an earlier line, stays
// inside its word.
TEST(HistoryPassSplit, QuotedSeparatorsNeverBecomeSeparators) {
    fill_history();
    auto r = history_pass("x !4:1-2 'p;q' r\\|s \"t;u\" ; y", &previous);
    ASSERT_TRUE(r);
    // The splitter stops after the first separator, so "y" is missing from the words expected
    // below.
    auto split = mk_argv(r->text, true);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->words, (strvec{"x", "a;b", "c|d", "p;q", "r|s", "t;u", ";"}));
    // The text alone does not tell a separator from a word that came out of quotes; the kind does.
    EXPECT_EQ(split->words.back().kind, WordKind::list_sep);
    EXPECT_EQ(std::count_if(split->words.begin(), split->words.end(),
                            [](const Word& w) { return w.kind == WordKind::word; }),
              6);
}

// The result is built in one string: a line of many references costs time
// in proportion to what it inserts.
TEST(HistoryPassCost, ManyReferencesInOneLine) {
    std::string line;
    for (int i = 0; i < 20000; ++i) line += "!$ ";
    auto r = history_pass(line, &previous);
    ASSERT_TRUE(r);
    // Each "!$ " becomes "three" and a blank, 6 characters, and the blank at the end of the line
    // is dropped: 20000 * 6 - 1 = 119999.
    EXPECT_EQ(r->text.size(), 20000u * 6 - 1);
}

// Kept as typed, failing references leave the line to be read on after
// their "!"; what each one looked ahead at is not read again, so these
// lines take time in proportion to their length.
TEST(HistoryPassCost, FailingReferencesKeptAsTyped) {
    fill_history();
    option_list_add(OptionListId::set_options, "nonobang", "");
    std::string braces, words, patterns;
    for (int i = 0; i < 20000; ++i) {
        // No "}" follows anywhere. Looking for it anew from each "!{" to the end of the 40000
        // characters would read about 400 million.
        braces += "!{";
        words += "!z";
        patterns += "!?";
    }
    for (const std::string& line : {braces, words, patterns}) {
        auto r = history_pass(line, nullptr);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text, line);
    }
}

TEST(HistoryRef, ReturnsThePositionAfterTheReference) {
    fill_history();
    // Text already in the string shows that the reference is appended and does not replace it.
    std::string out = "<";
    // Reading starts at position 1, behind the "!". The "}" is at position 5, so the text after
    // the reference begins at 6.
    EXPECT_EQ(history_ref("!{1:1}rest", 1, out, nullptr, false), 6u);
    EXPECT_EQ(out, "<1+1");
    GuiFake gui;
    EXPECT_FALSE(history_ref("!zz", 1, out, nullptr, true));
    EXPECT_EQ(gui.rec().printed, "");
}

}  // namespace
