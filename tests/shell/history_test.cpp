// The history list, its size, its search and the history command.
#include "shell/history.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"

namespace {

// Checks the numbered history list, the search over it and the history command that prints it.
// Lines get rising numbers from 1 and keep them when older ones are dropped, so expected values
// are numbers and not positions. The list and its size are shared state, which the tests fill
// through add_history and limit through set_history_size before they look anything up. Tests of
// the command register it first, since cmd_line has to find it, and read the result from what the
// GuiFake recorded.
void add_lines(int n) {
    for (int i = 1; i <= n; ++i) add_history({"line", std::to_string(i)});
}

// Asks for each number up to the counter and skips those that give null. It notes the entry's own
// number rather than n, so a wrongly numbered entry shows up. After five lines with size 3,
// numbers 1 and 2 give null and 3, 4 and 5 remain.
strvec numbers_kept() {
    strvec kept;
    for (size_t n = 1; n <= history_counter(); ++n)
        if (const HistoryEntry* e = history_entry(n)) kept.push_back(std::to_string(e->number));
    return kept;
}

TEST(HistoryList, KeepsTheNewestOfItsSize) {
    set_history_size(3);
    add_lines(5);
    EXPECT_EQ(history_counter(), 5u);
    EXPECT_EQ(numbers_kept(), (strvec{"3", "4", "5"}));
    EXPECT_EQ(history_entry(4)->words, (strvec{"line", "4"}));
    // A number not given out yet yields null, just as a dropped one does.
    EXPECT_EQ(history_entry(6), nullptr);
}

TEST(HistoryList, ShrinkingDropsTheOldestAtOnce) {
    set_history_size(10);
    add_lines(6);
    set_history_size(2);
    EXPECT_EQ(numbers_kept(), (strvec{"5", "6"}));
    // The smaller size holds for later lines too: this one becomes number 7 and pushes out 5.
    add_history({"next"});
    EXPECT_EQ(numbers_kept(), (strvec{"6", "7"}));
}

TEST(HistoryList, ASizeOfZeroOrBelowKeepsOne) {
    for (int size : {0, -5}) {
        set_history_size(size);
        EXPECT_EQ(history_size(), 1u);
        add_lines(3);
        EXPECT_EQ(numbers_kept().size(), 1u);
    }
}

// The size follows the variable history, as set and unset change it.
TEST(HistoryList, SizeFollowsTheVariable) {
    register_variable_commands();
    register_history_commands();
    GuiFake gui;
    EXPECT_EQ(cmd_line("set history=5", nullptr), 0);
    EXPECT_EQ(history_size(), 5u);
    EXPECT_EQ(cmd_line("set history=0", nullptr), 0);
    EXPECT_EQ(history_size(), 1u);
    // The size was already 1, so it is raised first; otherwise the fall back to 1 on unset could
    // not be seen.
    EXPECT_EQ(cmd_line("set history=40", nullptr), 0);
    EXPECT_EQ(cmd_line("unset history", nullptr), 0);
    EXPECT_EQ(history_size(), 1u);
}

TEST(HistoryList, RegisteringTakesTheSizeAlreadySet) {
    register_variable_commands();
    // The variable is set before the history commands exist, so no later change reports it and
    // registering has to read the value itself.
    ASSERT_EQ(set_var("history", "=", "7"), 0);
    register_history_commands();
    EXPECT_EQ(history_size(), 7u);
}

struct SearchCase {
    const char* name;
    const char* text;
    bool pattern;
    HistorySearch::outcome result;
    // Compared only when a match is expected; other rows leave it at 0.
    size_t number = 0;
};

class HistorySearchTable : public ::testing::TestWithParam<SearchCase> {};

TEST_P(HistorySearchTable, FindsTheNewestMatch) {
    const SearchCase& c = GetParam();
    set_history_size(10);
    add_history({"calc", "1+1"});
    add_history({"echo", "a", "b"});
    add_history({"cat", "x"});
    add_history({"echo", "c"});
    add_history({std::string(30, 'a')});
    HistorySearch s = history_search(c.text, c.pattern);
    EXPECT_EQ(s.result, c.result) << s.error;
    if (c.result == HistorySearch::outcome::found) {
        EXPECT_EQ(s.number, c.number);
    }
    if (c.result == HistorySearch::outcome::error) {
        EXPECT_FALSE(s.error.empty());
    }
}

const SearchCase search_cases[] = {
    {"prefix_of_first_word", "ca", false, HistorySearch::outcome::found, 3},
    {"whole_first_word", "calc", false, HistorySearch::outcome::found, 1},
    {"prefix_is_not_a_pattern", "e.ho", false, HistorySearch::outcome::none},
    {"prefix_only_in_the_first_word", "a", false, HistorySearch::outcome::found, 5},
    {"prefix_not_found", "x", false, HistorySearch::outcome::none},
    {"pattern_across_words", "a b", true, HistorySearch::outcome::found, 2},
    {"pattern_anchored", "^c.*c$", true, HistorySearch::outcome::none},
    {"pattern_of_a_set", "[+]", true, HistorySearch::outcome::found, 1},
    {"pattern_not_found", "zz", true, HistorySearch::outcome::none},
    {"pattern_does_not_compile", "[a", true, HistorySearch::outcome::error},
    {"pattern_too_complex_is_an_error", "\\(a*\\)*b", true, HistorySearch::outcome::error},
};
INSTANTIATE_TEST_SUITE_P(Search, HistorySearchTable, ::testing::ValuesIn(search_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The history command over a list of ten lines (size 20) unless the case
// says otherwise.
struct ListingCase {
    const char* name;
    const char* line;
    // What cmd_line returns.
    int status;
    std::string printed;
    // The text of the one message box expected, as opposed to printed output; empty means that no
    // box may appear.
    std::string report = "";
    int lines = 10;
    int size = 20;
};

class HistoryCommand : public ::testing::TestWithParam<ListingCase> {};

TEST_P(HistoryCommand, ListsTheLines) {
    const ListingCase& c = GetParam();
    register_table_commands();
    register_history_commands();
    set_history_size(c.size);
    add_lines(c.lines);
    GuiFake gui;
    // Running a line this way does not add it to the history: "history" over two lines lists just
    // those two.
    EXPECT_EQ(cmd_line(c.line, nullptr), c.status);
    EXPECT_EQ(gui.rec().printed, c.printed);
    if (c.report.empty()) {
        EXPECT_TRUE(gui.rec().boxes.empty());
    } else {
        ASSERT_EQ(gui.rec().boxes.size(), 1u);
        EXPECT_EQ(gui.rec().boxes[0].text, c.report);
    }
}

const ListingCase listing_cases[] = {
    {"last_three", "history 3", 0, "   8  line 8\n   9  line 9\n  10  line 10\n"},
    {"newest_first", "history -r 2", 0, "  10  line 10\n   9  line 9\n"},
    {"without_numbers", "history -h 2", 0, "line 9\nline 10\n"},
    {"options_together", "history -rh 2", 0, "line 10\nline 9\n"},
    {"all_by_default", "history", 0, "   1  line 1\n   2  line 2\n", "", 2},
    {"default_count_is_the_size", "history", 0, "   9  line 9\n  10  line 10\n", "", 10, 2},
    {"count_beyond_the_list", "history 99999999999999999999999", 0, "   1  line 1\n   2  line 2\n",
     "", 2},
    {"count_after_options", "history -h 1", 0, "line 10\n"},
    {"count_must_begin_with_a_digit", "history x", -1, "", "usage: history [-h] [-r] [count]"},
    {"empty_history", "history", -1, "", "the history is empty", 0},
    {"piped_output_reads_as_a_failure", "history 1 | history 1", -1,
     "  10  line 10\nbroken pipe: the command before \"|\" failed\n"},
};
INSTANTIATE_TEST_SUITE_P(Listing, HistoryCommand, ::testing::ValuesIn(listing_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another option letter shows the command's help instead.
TEST(HistoryCommandHelp, UnknownOptionIsRefusedWithTheUsage) {
    register_history_commands();
    // One line is needed, or the failure could come from the empty history instead of the option.
    add_lines(1);
    GuiFake gui;
    EXPECT_EQ(cmd_line("history -x", nullptr), -1);
    // rfind with position 0 tests only the beginning, as the help text that follows is not spelled
    // out here.
    EXPECT_EQ(gui.rec().printed.rfind("history: unknown option -x\n", 0), 0u) << gui.rec().printed;
    EXPECT_TRUE(gui.rec().help_topics.empty());
}

}  // namespace
