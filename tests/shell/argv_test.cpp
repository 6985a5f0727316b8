#include "shell/argv.h"

#include <gtest/gtest.h>

#include <string>

#include "general/quote.h"
#include "support/gui_fake.h"
#include "support/test_util.h"

using namespace std::string_literals;

namespace {

// Separators shown as "<;>" and "<|>" and the unsplit rest as "rest:...", so
// the table reads plainly.
strvec shown(const SplitResult& r, const std::string& text) {
    strvec out;
    for (size_t i = 0; i < r.words.size(); ++i) {
        switch (r.words[i].kind) {
            case WordKind::word: out.push_back(r.words[i]); break;
            case WordKind::data: out.push_back("<data>" + r.words[i]); break;
            case WordKind::list_sep: out.push_back("<;>"); break;
            case WordKind::pipe_sep: out.push_back("<|>"); break;
        }
    }
    if (r.rest != std::string::npos) out.push_back("rest:" + text.substr(r.rest));
    return out;
}

struct SplitCase {
    const char* name;
    std::string text;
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
    EXPECT_EQ(shown(*r, c.text), c.words);
    EXPECT_EQ(r->count, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Split,
    ::testing::Values(
        SplitCase{"QuotesGoWhenExpanding", "a \"b c\" 'd e'", true, {"a", "b c", "d e"}, 3},
        SplitCase{"QuotesStayWithoutExpanding",
                  "a \"b c\" 'd e'", false, {"a", "\"b c\"", "'d e'"}, 3},
        // Inside quotes ";" and "|" are ordinary; a backslash keeps them so too.
        SplitCase{"QuotedAndEscapedSeparatorsAreText",
                  "echo \"a;b|c\" x\\;y", true, {"echo", "a;b|c", "x;y"}, 3},
        SplitCase{"EscapedSeparatorsAloneAreWords", "echo \\; \\|", true, {"echo", ";", "|"}, 3},
        SplitCase{"QuotedSeparatorsAloneAreWords", "echo ';' \"|\"", true, {"echo", ";", "|"}, 3},
        // Whatever bytes a quoted word holds, it is a word: nothing in its
        // text marks a separator.
        SplitCase{"QuotedBytesNeverMakeAPipe", "? \"|\0\1\""s, true, {"?", "|\0\1"s}, 2},
        SplitCase{"QuotedBytesNeverMakeAList", "a ';\0\1' b"s, true, {"a", ";\0\1"s, "b"}, 3},
        // A backslash stays in the word together with the character after it.
        SplitCase{"BackslashStaysInTheWord",
                  "cd c:\\mail\\in a\\ b", true, {"cd", "c:\\mail\\in", "a\\ b"}, 3},
        // The text after ";" stays unsplit until its turn comes.
        SplitCase{"SplittingStopsBehindASemicolon", "a b ; c  'd e' ; f", true,
                  {"a", "b", "<;>", "rest:c  'd e' ; f"}, 3},
        SplitCase{"BlanksAfterTheLastSemicolonAreNoRest", "a ;  \t", true, {"a", "<;>"}, 2},
        SplitCase{"PipesSplitWholly", "a | b | c", true, {"a", "<|>", "b", "<|>", "c"}, 5},
        SplitCase{"SeparatorsAreWordsWithoutExpanding",
                  "a ; b | c", false, {"a", ";", "b", "|", "c"}, 5},
        // A separator ends the word before it and is never lost.
        SplitCase{"SeparatorEndsTheWordBeforeIt", "a|b", true, {"a", "<|>", "b"}, 3},
        SplitCase{"QuotedEmptyWordBeforeASeparatorStays",
                  "x \"\"|y", true, {"x", "", "<|>", "y"}, 4},
        // Quoted empty text is a word; unquoted blanks make none.
        SplitCase{"QuotedEmptyTextIsAWord", "set x \"\" ''  ", true, {"set", "x", "", ""}, 4},
        SplitCase{"QuotesInsideAWordJoinIt", "a\"b c\"d", true, {"ab cd"}, 1},
        // A line end inside a word stays in it; only blanks and tabs end it.
        SplitCase{"LineEndStaysInTheWord", "a\nb c", true, {"a\nb", "c"}, 2},
        // An unmatched quote is counted; the words are still given.
        SplitCase{"UnmatchedQuoteIsCountedWhenExpanding",
                  "echo \"abc", true, {"echo", "\"abc"}, -1},
        SplitCase{"UnmatchedQuoteIsCountedWithoutExpanding",
                  "echo 'abc", false, {"echo", "'abc"}, -1}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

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

// The parts of a list are split one after another from the same text.
TEST(Split, TheRestIsSplitPartByPart) {
    const std::string text = "a 'x;y' ; b | c ;; d";
    std::vector<strvec> parts;
    size_t from = 0;
    while (from != std::string::npos) {
        auto r = mk_argv(text, from, true);
        ASSERT_TRUE(r.has_value());
        parts.push_back(shown(*r, text));
        if (r->rest != std::string::npos) parts.back().pop_back();  // the "rest:" entry
        from = r->rest;
    }
    const std::vector<strvec> want = {
        {"a", "x;y", "<;>"}, {"b", "<|>", "c", "<;>"}, {"<;>"}, {"d"}};
    EXPECT_EQ(parts, want);
    EXPECT_FALSE(mk_argv(text, text.size(), true).has_value());
    EXPECT_FALSE(mk_argv(text, text.size() + 5, true).has_value());
}

// Any word quoted for the command reader splits back as that one word:
// no bytes of it, separators and NULs among them, can end it or make a
// separator.
TEST(Split, QuotedWordsOfAnyBytesStayOneWord) {
    GuiFake gui;
    for (unsigned seed = 0; seed < 300; ++seed) {
        std::string word = random_bytes(1 + seed % 13, seed);
        // Expansion is not modelled here: keep the characters it would act on out.
        for (char& c : word)
            if (c == '$' || c == '`' || c == '~' || c == '\n' || c == '\r') c = ';';
        std::optional<std::string> quoted = quote_word(word, 0);
        ASSERT_TRUE(quoted.has_value());
        auto r = mk_argv(*quoted, true);
        ASSERT_TRUE(r.has_value()) << *quoted;
        EXPECT_EQ(r->words, strvec{word}) << *quoted;
        EXPECT_EQ(r->words[0].kind, WordKind::word) << *quoted;
        EXPECT_EQ(r->rest, std::string::npos);
    }
}

}  // namespace
