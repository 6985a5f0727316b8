#include "shell/argv.h"

#include <gtest/gtest.h>

#include "support/gui_fake.h"

namespace {

// Separator tokens shown as "<;>" and "<|>" so the table reads plainly.
strvec shown(const strvec& words) {
    strvec out;
    for (const std::string& w : words)
        out.push_back(is_separator_token(w) ? std::string("<") + w[0] + ">" : w);
    return out;
}

struct SplitCase {
    const char* text;
    bool expand;
    strvec words;
    int count;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, Words) {
    GuiFake gui;
    const SplitCase& c = GetParam();
    auto r = mk_argv(c.text, c.expand);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(shown(r->words), c.words);
    EXPECT_EQ(r->count, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Split,
    ::testing::Values(
        SplitCase{"a \"b c\" 'd e'", true, {"a", "b c", "d e"}, 3},
        SplitCase{"a \"b c\" 'd e'", false, {"a", "\"b c\"", "'d e'"}, 3},
        // Inside quotes ";" and "|" are ordinary; a backslash keeps them so too.
        SplitCase{"echo \"a;b|c\" x\\;y", true, {"echo", "a;b|c", "x;y"}, 3},
        SplitCase{"echo \\; \\|", true, {"echo", ";", "|"}, 3},
        // A backslash stays in the word together with the character after it.
        SplitCase{"cd c:\\mail\\in a\\ b", true, {"cd", "c:\\mail\\in", "a\\ b"}, 3},
        // The text after ";" stays unsplit until its turn comes.
        SplitCase{"a b ; c  'd e' ; f", true, {"a", "b", "<;>", "c  'd e' ; f"}, 4},
        SplitCase{"a | b | c", true, {"a", "<|>", "b", "<|>", "c"}, 5},
        SplitCase{"a ; b", false, {"a", ";", "b"}, 3},
        // A separator ends the word before it and is never lost.
        SplitCase{"a|b", true, {"a", "<|>", "b"}, 3},
        // Quoted empty text is a word; unquoted blanks make none.
        SplitCase{"set x \"\" ''  ", true, {"set", "x", "", ""}, 4},
        SplitCase{"a\"b c\"d", true, {"ab cd"}, 1},
        // A line end inside a word stays in it; only blanks and tabs end it.
        SplitCase{"a\nb c", true, {"a\nb", "c"}, 2},
        // An unmatched quote is counted; the words are still given.
        SplitCase{"echo \"abc", true, {"echo", "\"abc"}, -1},
        SplitCase{"echo 'abc", false, {"echo", "'abc"}, -1}));

TEST(Split, BlankTextHasNoWords) {
    EXPECT_FALSE(mk_argv("", true).has_value());
    EXPECT_FALSE(mk_argv(" \t \n", true).has_value());
}

TEST(Split, UnmatchedQuoteIsReportedOnlyWhenExpanding) {
    GuiFake gui;
    (void)mk_argv("echo \"abc", false);
    EXPECT_EQ(gui.rec().printed, "");
    (void)mk_argv("echo \"abc", true);
    EXPECT_EQ(gui.rec().printed, "unmatched \"\n");
}

TEST(Split, NoWordLimitCutsALongLine) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "w" + std::to_string(i) + " ";
    auto r = mk_argv(text, true);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->count, 5000);
    EXPECT_EQ(r->words.back(), "w4999");
}

TEST(Split, TokensDifferFromOrdinaryWords) {
    EXPECT_TRUE(is_separator_token(make_separator_token(';')));
    EXPECT_FALSE(is_separator_token(";"));
    EXPECT_EQ(separator_of(make_separator_token('|')), '|');
    EXPECT_EQ(separator_of("|"), 0);
}

}  // namespace
