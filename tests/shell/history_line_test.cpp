// History and aliases on the road of a command line: what the terminal
// command loop files and repeats, and what cmd_line leaves alone.
#include "shell/history_line.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/history.h"
#include "shell/option_list.h"
#include "support/gui_fake.h"
#include "support/loop_runner.h"

namespace {

std::vector<strvec> calls;

int rec(int, strvec& argv, msg_group*) {
    calls.push_back(argv);
    return 0;
}

const CommandEntry rows[] = {{"rec", rec, 0}, {"d", rec, 0}};

class HistoryLine : public ::testing::Test {
protected:
    void SetUp() override {
        register_table_commands();
        register_commands(rows);
        register_history_commands();
        set_history_size(10);
        calls.clear();
    }

    strvec history_lines() {
        strvec lines;
        for (size_t n = 1; n <= history_counter(); ++n)
            if (const HistoryEntry* e = history_entry(n)) lines.push_back(vec_join(e->words, " "));
        return lines;
    }

    GuiFake gui;
};

// The loop files each line as it reads after history expansion, and "!!"
// repeats the last one, shown as it now reads.
TEST_F(HistoryLine, TheLoopRepeatsTheLastLine) {
    EXPECT_EQ(loop_on("rec 1+1\n!!\n!-2:0 x\n"), 0);
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "1+1"}, {"rec", "1+1"}, {"rec", "x"}}));
    EXPECT_EQ(gui.rec().printed, "rec 1+1\nrec x\n");
    EXPECT_EQ(history_lines(), (strvec{"rec 1+1", "rec 1+1", "rec x"}));
}

// The history keeps the line before alias expansion.
TEST_F(HistoryLine, TheLineIsFiledBeforeItsAliases) {
    option_list_add(OptionListId::cmd_list, "twice", "rec !* !*");
    EXPECT_EQ(loop_on("twice 21\n!!:s/2/3/\n"), 0);
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "21", "21"}, {"rec", "31", "31"}}));
    EXPECT_EQ(gui.rec().printed, "twice 31\n");
    EXPECT_EQ(history_lines(), (strvec{"twice 21", "twice 31"}));
}

TEST_F(HistoryLine, PrintOnlyShowsTheLineAndRunsNothing) {
    EXPECT_EQ(loop_on("rec a\n!!:p\nrec b\n"), 0);
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "a"}, {"rec", "b"}}));
    EXPECT_EQ(gui.rec().printed, "rec a\n");
    EXPECT_EQ(history_lines(), (strvec{"rec a", "rec a", "rec b"}));
    EXPECT_FALSE(history_print_only());
}

// A rejected line is not filed, runs nothing and is a failure; "!!" still
// names the line before it.
TEST_F(HistoryLine, ARejectedReferenceFailsTheLine) {
    EXPECT_EQ(loop_on("rec a\n!zz\n!!\n"), 0);
    EXPECT_EQ(gui.rec().printed, "zz: no match\nrec a\n");
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "a"}, {"rec", "a"}}));
    EXPECT_EQ(history_lines(), (strvec{"rec a", "rec a"}));
    EXPECT_EQ(loop_on("rec b\n!zz\n"), 1);
}

// A line with an unmatched quote runs nothing but is filed, so that it can
// be mended.
TEST_F(HistoryLine, ALineWithAnOpenQuoteCanBeMended) {
    EXPECT_EQ(loop_on("rec \"a b\n!!:s/b/b\"/\n"), 0);
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "a b"}}));
    EXPECT_EQ(history_lines(), (strvec{"rec \"a b", "rec \"a b\""}));
}

TEST_F(HistoryLine, MessageListIsSplitOffTheCommandWord) {
    EXPECT_EQ(loop_on("d3\nrec d3;d4-5\n"), 0);
    EXPECT_EQ(calls, (std::vector<strvec>{{"d", "3"}, {"rec", "d3"}, {"d", "4-5"}}));
    EXPECT_EQ(gui.rec().printed, "");
}

// Lines given to cmd_line are not filed, and for them there is no last line.
TEST_F(HistoryLine, CmdLineFilesNothing) {
    add_history({"rec", "old"});
    EXPECT_EQ(cmd_line("rec new", nullptr), 0);
    EXPECT_EQ(cmd_line("!!", nullptr), -1);
    EXPECT_EQ(cmd_line("!1", nullptr), 0);
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "new"}, {"rec", "old"}}));
    EXPECT_EQ(gui.rec().printed, "no previous command line\nrec old\n");
    EXPECT_EQ(history_lines(), (strvec{"rec old"}));
}

// The mark belongs to the loop's line: cmd_line leaves it as it was, and the
// loop's next line starts without it.
TEST_F(HistoryLine, OnlyTheLoopsLineSetsThePrintOnlyMark) {
    add_history({"rec", "old"});
    EXPECT_EQ(cmd_line("!1:p", nullptr), 0);
    EXPECT_FALSE(history_print_only());
    history_set_print_only();
    EXPECT_EQ(cmd_line("rec x", nullptr), 0);
    EXPECT_TRUE(history_print_only());
    strvec slot;
    EXPECT_EQ(expand_history_and_aliases(MarkedLine{"rec y", {}}, &slot)->text, "rec y");
    EXPECT_FALSE(history_print_only());
    EXPECT_EQ(slot, (strvec{"rec", "y"}));
}

TEST_F(HistoryLine, TheSlotIsTheLastLine) {
    strvec slot = {"rec", "'p q'", "r"};
    EXPECT_EQ(expand_history_and_aliases(MarkedLine{"x !:1 ; !$", {}}, &slot)->text, "x 'p q' ; r");
    EXPECT_EQ(slot, (strvec{"x", "'p q'", ";", "r"}));
    EXPECT_EQ(gui.rec().printed, "x 'p q' ; r\n");
    // Rejected by the history pass: the slot stays.
    EXPECT_FALSE(expand_history_and_aliases(MarkedLine{"!:9", {}}, &slot));
    EXPECT_EQ(slot, (strvec{"x", "'p q'", ";", "r"}));
}

}  // namespace
