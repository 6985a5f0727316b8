// The command loop reads its lines through the line reader: queued input
// comes before standard input, and a failing line drops what a macro still
// had queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/cmdtab.h"
#include "shell/macros.h"
#include "support/gui_fake.h"
#include "support/loop_runner.h"

namespace {

// Runs the command loop on queued macro text and typed input together and checks which commands
// ran, in what order, and the final status. Two small commands, note and refuse, append their
// argument to this shared list, which the test clears before each case. Since refuse fails, it
// shows what a failure does to the input still queued.
std::vector<std::string> ran;

int note(int, strvec& argv, msg_group*) {
    ran.push_back(argv.size() > 1 ? argv[1] : "");
    return 0;
}
// Records its argument like note, but the -1 marks the line as failed, which makes the loop drop
// the queued text behind it.
int refuse(int, strvec& argv, msg_group*) {
    ran.push_back("refused " + (argv.size() > 1 ? argv[1] : std::string()));
    return -1;
}

CommandEntry rows[] = {
    {"note", note, 0},
    {"refuse", refuse, 0},
};

struct QueueCase {
    const char* name;
    const char* queued;  // pending input when the loop starts
    const char* typed;   // standard input
    std::vector<std::string> want;
    int status;
};

// Queued "note pre" has no line end, so the typed "fix" completes it and the argument is "prefix".
// The status follows the last command: "refuse z" at the end gives 1, while "refuse a" followed by
// a good "note s" gives 0. The unclosed quote is rejected before any command runs, so it leaves no
// entry.
const QueueCase queue_cases[] = {
    {"queued_lines_come_first", "note m1\nnote m2\n", "note s1\n", {"m1", "m2", "s1"}, 0},
    {"queued_text_without_line_end_joins_the_typed_line", "note pre", "fix\nnote s\n",
     {"prefix", "s"}, 0},
    {"failing_command_drops_the_rest_of_the_macro", "refuse a\nnote lost\n", "note s\n",
     {"refused a", "s"}, 0},
    {"rejected_line_drops_the_rest_of_the_macro", "note \"open\nnote lost\n", "note s\n",
     {"s"}, 0},
    {"plain_input_drops_a_carriage_return", "", "note a\r\nnote b\n", {"a", "b"}, 0},
    {"last_line_without_line_end_runs", "", "note a\nrefuse z", {"a", "refused z"}, 1},
};

class LoopReads : public ::testing::TestWithParam<QueueCase> {};

TEST_P(LoopReads, InOrder) {
    const QueueCase& c = GetParam();
    register_commands(rows);
    GuiFake gui;
    ran.clear();
    if (*c.queued) {
        ASSERT_EQ(push_macro(c.queued), 0);
    }
    EXPECT_EQ(loop_on(c.typed), c.status);
    EXPECT_EQ(ran, c.want);
    // Whether the queued lines ran or were dropped, none may be left over when the loop ends.
    EXPECT_FALSE(macro_pending());
}

INSTANTIATE_TEST_SUITE_P(Table, LoopReads, ::testing::ValuesIn(queue_cases),
                         [](const ::testing::TestParamInfo<QueueCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
