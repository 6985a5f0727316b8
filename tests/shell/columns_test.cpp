/*
 * Checks how print_columns lays words out down the columns of lines no wider than 80 characters,
 * which it collects in a vector or, when given none, prints.
 */
#include "shell/columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "general/strvec.h"
#include "support/gui_fake.h"

namespace {

TEST(Columns, TwelveShortWordsMakeTwoRowsOfSix) {
    strvec words;
    for (int i = 0; i < 12; ++i) words.push_back("word" + std::to_string(1000 + i));
    strvec lines;
    // Columns ten wide fit eight to a line, so twelve words need two rows, and two rows fill only
    // six columns.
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
        // The words hold no blanks, so a line with one shows padding added by the layout.
        seen += static_cast<size_t>(std::count(l.begin(), l.end(), ' ') > 0);
    }
    EXPECT_GT(seen, 0u);
}

// Completion lists names from the file-name part on: the widths are those
// of the parts shown, and a word no longer than the offset shows as empty.
TEST(Columns, WordsFromAnOffset) {
    strvec lines;
    EXPECT_EQ(print_columns(strvec{"+Mail/inbox", "+Mail/sent", "+Mail/a-long-name", "+M"}, 6, &lines), 1);
    // The two blanks at the end pad the third name up to a fourth column, where "+M", shorter than
    // the offset, shows as nothing.
    EXPECT_EQ(lines, strvec{"inbox     sent      a-long-name  "});
}

TEST(Columns, PrintsWhenNoOutputIsGiven) {
    GuiFake gui;
    print_columns(strvec{"x", "y"}, 0, nullptr);
    EXPECT_EQ(gui.rec().printed, "x         y\n");
}

}  // namespace
