/*
 * Checks paragraph filling, quote prefix detection, line prefixing, piping text through a command
 * and reading lines of unbounded length. Filling and prefix detection run from tables, where each
 * row's name becomes the test's name. The reply test chains the helpers: it quotes lines, splits
 * the result again and refills it. The piping tests count the recorded temporary files before and
 * after, so a file left behind fails them.
 */
#include "msgs/compose/text_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "compat/tempfile.h"
#include "msgs/folder_fixture.h"
#include "support/gui_fake.h"

namespace {

struct FillCase {
    const char* name;
    strvec lines;
    // The limit counts the quote prefix and is inclusive: "- first item" is exactly 12 characters
    // and fits in 12, while "> one two three" takes 15 of 16 and leaves no room for "four".
    int width;
    // What fmt -w or par makes of the paragraph, written out by hand.
    std::string filled;
};

class Fill : public ::testing::TestWithParam<FillCase> {};

TEST_P(Fill, AsFmtOrParWouldFillIt) {
    const FillCase& c = GetParam();
    EXPECT_EQ(fill_paragraph(c.lines, c.width), c.filled);
}

// Wider than the width of 10 it is used with, so no line break could make it fit.
const std::string long_word(30, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, Fill,
    ::testing::Values(
        FillCase{"PlainText",
                 {"The quick brown fox jumps over", "the lazy dog and runs", "away."},
                 20,
                 "The quick brown fox\n"
                 "jumps over the lazy\n"
                 "dog and runs away."},
        FillCase{"NarrowLinesJoin", {"one", "two", "three"}, 40, "one two three"},
        FillCase{"QuotedLinesKeepTheirPrefix",
                 {"> one two three four", "> five six seven"},
                 16,
                 "> one two three\n"
                 "> four five six\n"
                 "> seven"},
        FillCase{"NestedQuoting", {">> alpha beta", ">> gamma"}, 20, ">> alpha beta gamma"},
        FillCase{"ABarQuotesToo", {"| a b c", "| d"}, 8, "| a b c\n| d"},
        FillCase{"ADashListIsText",
                 {"- first item here", "- second"},
                 12,
                 "- first item\n"
                 "here -\n"
                 "second"},
        FillCase{
            "AWordTooLongStaysWhole", {"a " + long_word + " b"}, 10, "a\n" + long_word + "\nb"},
        FillCase{"AQuotedWordTooLongStaysWhole",
                 {"> " + long_word + " b"},
                 10,
                 "> " + long_word + "\n> b"},
        // The prefix is the quoting, not words the lines happen to share.
        FillCase{"SharedWordsStayText",
                 {"> hello there", "> hello world"},
                 9,
                 "> hello\n"
                 "> there\n"
                 "> hello\n"
                 "> world"},
        FillCase{"AQuotedLineAloneKeepsItsText", {"> hello world"}, 40, "> hello world"},
        FillCase{"RunsOfBlanksCollapse", {"a    b", "c"}, 40, "a b c"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PrefixCase {
    const char* name;
    strvec lines;
    // Whether leading blanks alone count as a prefix. The blank after a ">" counts either way, and
    // letters never do, even when all lines share them.
    bool blank;
    // Characters shared by the start of all lines, stopping at text: ">> a" and "> b" agree on one
    // ">", giving 1, and "> > x" with "> > y" gives 4.
    size_t length;
};

class QuotePrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(QuotePrefix, Length) {
    const PrefixCase& c = GetParam();
    EXPECT_EQ(quote_prefix_len(c.lines, c.blank), c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuotePrefix,
    ::testing::Values(PrefixCase{"GreaterThanAndBlank", {"> a", "> b"}, false, 2},
                      PrefixCase{"IndentationOnlyWhenAsked", {"  a", "  b"}, false, 0},
                      PrefixCase{"IndentationWhenAsked", {"  a", "  b"}, true, 2},
                      PrefixCase{"DashIsNoQuote", {"- a", "- b"}, false, 0},
                      PrefixCase{"ParenthesesAreNoQuote", {"(a)", "(b)"}, false, 0},
                      PrefixCase{"LettersAreNoQuote", {"abc", "abd"}, true, 0},
                      PrefixCase{"TheCommonPartOfMixedLevels", {">> a", "> b"}, false, 1},
                      PrefixCase{"SpacedLevels", {"> > x", "> > y"}, false, 4},
                      PrefixCase{"OneLine", {"> a b"}, false, 2},
                      PrefixCase{"NoLines", {}, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFormat, PrefixingAndUnprefixing) {
    // An empty line gets the whole prefix too, trailing blank included, and no newline follows the
    // last line.
    EXPECT_EQ(prefix_lines({"a", "", "b"}, "> "), "> a\n> \n> b");
    EXPECT_EQ(prefix_lines({}, "> "), "");
    // The middle line is shorter than the two characters to be cut and must come out empty.
    EXPECT_EQ(join_unprefixed({"> a", ">", "> b"}, 2), "a\n\nb");
}

// A reply quotes the answered text line by line; refilling the quoted
// paragraph keeps the quoting on every line.
TEST(TextFormat, AQuotedReplyRefillsUnderItsQuote) {
    const strvec original = {"Shall we meet at noon on the", "terrace by the river?"};
    const std::string quoted = prefix_lines(original, "> ");
    EXPECT_EQ(quoted, "> Shall we meet at noon on the\n> terrace by the river?");
    strvec lines;
    // The bound is <= so that the text after the last newline is taken as well. Here the newline
    // is at 30 and the size is 54: the pieces are 0 to 30 and 31 to 54, then s becomes 55 and the
    // loop ends.
    for (size_t s = 0, e; s <= quoted.size(); s = e + 1) {
        e = quoted.find('\n', s);
        if (e == std::string::npos) e = quoted.size();
        lines.push_back(quoted.substr(s, e - s));
    }
    // "> Shall we meet at noon" is 23 wide; adding "on" would make 26, so the word moves down.
    EXPECT_EQ(fill_paragraph(lines, 24),
              "> Shall we meet at noon\n"
              "> on the terrace by the\n"
              "> river?");
}

class Piping : public ::testing::Test {
protected:
    GuiFake gui;
};

TEST_F(Piping, TheCommandReadsTheTextAndItsOutputComesBack) {
    const size_t files = tmp_file_record().size();
    // The output's final newline is dropped, the inner one is kept.
    EXPECT_EQ(pipe_text_through_command("hello\nworld\n", "tr a-z A-Z"), "HELLO\nWORLD");
    const std::string line(1500, 'l');
    EXPECT_EQ(pipe_text_through_command(line + "\n" + line, "cat"), line + "\n" + line)
        << "a long line is not cut into pieces";
    EXPECT_EQ(tmp_file_record().size(), files) << "the temporary file is gone";
}

TEST_F(Piping, ACommandThatPrintsNothingGivesNothing) {
    const size_t files = tmp_file_record().size();
    // The command succeeds here, yet empty output gives nullopt rather than an empty string, so a
    // caller can tell it from real text.
    EXPECT_EQ(pipe_text_through_command("text", "true"), std::nullopt);
    // Looked up before the next call, so the message can only stem from the command that printed
    // nothing.
    EXPECT_NE(reported(gui).find(catalogue_text(24037)), std::string::npos);
    EXPECT_EQ(pipe_text_through_command("text", "/no/such/program"), std::nullopt);
    EXPECT_EQ(tmp_file_record().size(), files);
}

TEST(TextFormat, ReadingWholeLinesOfAnyLength) {
    FILE* f = std::tmpfile();
    const std::string line(1500, 'a');
    std::fputs((line + "\n\nlast").c_str(), f);
    // Switching a stream from writing to reading needs a reposition or flush in between.
    std::rewind(f);
    dynstr d;
    ASSERT_TRUE(fgets_dynstr(&d, f));
    EXPECT_EQ(d.text, line);
    ASSERT_TRUE(fgets_dynstr(&d, f));
    // An empty line still returns true, so only the return value marks the end of the file. The
    // same d serves each call, which replaces its text instead of appending.
    EXPECT_EQ(d.text, "");
    ASSERT_TRUE(fgets_dynstr(&d, f));
    EXPECT_EQ(d.text, "last");
    EXPECT_FALSE(fgets_dynstr(&d, f));
    std::fclose(f);
}

}  // namespace
