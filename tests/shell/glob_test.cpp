/*
 * Checks glob_match against a table of strings and patterns, and print_columns on word lists whose
 * layout can be worked out by hand. The column tests pass a vector to collect the lines, except
 * the last, which passes null and reads what the recording front end took down. That test needs
 * its GuiFake in place before the call.
 */
#include "shell/glob.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/strvec.h"

#include "support/gui_fake.h"

namespace {

struct MatchCase {
    const char* string;
    const char* pattern;
    int result;
};

class Match : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Match, Pattern) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(glob_match(c.string, c.pattern), c.result) << c.string << " ~ " << c.pattern;
}

// "=" makes the next character literal, so "a=*c" matches "a*c" but not "abc". Braces nest:
// "a{x{y,z},q}c" stands for axyc, axzc and aqc.
INSTANTIATE_TEST_SUITE_P(
    Table, Match,
    ::testing::Values(MatchCase{"abc", "a*c", 1}, MatchCase{"abc", "a?c", 1},
                      MatchCase{"abc", "[a-c]bc", 1}, MatchCase{"abc", "{x,a}bc", 1},
                      MatchCase{"abc", "a=*c", 0}, MatchCase{"a*c", "a=*c", 1},
                      MatchCase{"abc", "[abc", 0}, MatchCase{"abc", "ABC", 0},
                      MatchCase{"", "*", 1}, MatchCase{"abc", "a**", 1},
                      MatchCase{"yes", "{y,Y}*", 1}, MatchCase{"Nope", "{y,Y}*", 0},
                      MatchCase{"axyc", "a{x{y,z},q}c", 1}, MatchCase{"ab", "[a-]b", 0}));

TEST(Match, NullArgumentsNeverMatch) {
    EXPECT_EQ(glob_match(nullptr, "*"), 0);
    EXPECT_EQ(glob_match("a", nullptr), 0);
}

// Words run down the columns: word1001 stands below word1000. Six words of 8 characters with two
// blanks between them make a line of 58.
TEST(Columns, TwelveShortWordsMakeTwoRowsOfSix) {
    strvec words;
    for (int i = 0; i < 12; ++i) words.push_back("word" + std::to_string(1000 + i));
    strvec lines;
    EXPECT_EQ(print_columns(words, 0, &lines), 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "word1000  word1002  word1004  word1006  word1008  word1010");
    EXPECT_EQ(lines[1], "word1001  word1003  word1005  word1007  word1009  word1011");
}

TEST(Columns, AVeryWideWordStandsAlone) {
    strvec words = {"a", "b", std::string(75, 'w'), "c", "d"};
    strvec lines;
    print_columns(words, 0, &lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a         b");
    EXPECT_EQ(lines[1], std::string(75, 'w'));
    EXPECT_EQ(lines[2], "c         d");
}

TEST(Columns, LinesStayWithinEightyCharacters) {
    strvec words;
    for (int i = 0; i < 157; ++i) words.push_back(std::string(1 + i % 13, 'a' + i % 26));
    strvec lines;
    print_columns(words, 0, &lines);
    size_t seen = 0;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 80u);
        // Adds 1 for a line with a blank in it. The words have none, so a count above 0 shows that
        // some line was really laid out, and that the loop did not pass on an empty result.
        seen += static_cast<size_t>(std::count(l.begin(), l.end(), ' ') > 0);
    }
    EXPECT_GT(seen, 0u);
}

TEST(Columns, PrintsWhenNoOutputIsGiven) {
    GuiFake gui;
    print_columns({"x", "y"}, 0, nullptr);
    EXPECT_EQ(gui.rec().printed, "x         y\n");
}

}  // namespace
