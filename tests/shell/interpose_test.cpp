// Interposers around commands and operations.
#include "shell/interpose.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "general/catalog.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/functions.h"
#include "shell/script.h"
#include "support/gui_fake.h"

namespace {

// Attaches small shell functions to commands and operations with the interpose command, runs
// these, and reads from this shared list what ran and in which order. The commands of the test
// append their words to it, so a function leaves a trace by calling one of them. Commands must be
// registered before interpose can name them, which SetUp does, and it empties the list as well. A
// function that runs thwart stops what it is attached to, and the flag behind it has to be clear
// again afterwards.
std::vector<strvec> calls;

// Returns 0 every time, so a different status from cmd_line comes from an interposer or a refusal.
int rec(int, strvec& argv, msg_group*) {
    calls.push_back(argv);
    return 0;
}

// Interposers note what they see with a command that has none of its own.
constexpr CommandEntry rows[] = {{"rec", rec, 0}, {"note", rec, 0}, {"sealed", rec, CMD_NO_INTERPOSE}};

// The loader fetches the body line by line; no "}" is handed over, so the end of the input closes
// the function. A failing ASSERT leaves only this helper, and the calling test goes on.
void define(const std::string& name, const strvec& lines) {
    size_t i = 0;
    int count = 0;
    ASSERT_EQ(load_functions(name, "}", "test", [&]() -> std::optional<std::string> {
        if (i >= lines.size()) return std::nullopt;
        return lines[i++];
    }, count), 0);
}

class Interpose : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        register_commands(rows);
        register_function_commands();
        register_interpose_commands();
    }
    GuiFake gui;
};

TEST_F(Interpose, BeforeInterposerThatThwartsStopsTheCommand) {
    // In an interposer $0 is the command's name and $1 its first argument, so "rec x" is noted as
    // "rec veto rec x". The number given to thwart becomes the status of the stopped command.
    define("veto", {"rec veto $0 $1", "thwart 5"});
    ASSERT_EQ(cmd_line("interpose -before rec veto", nullptr), 0);
    EXPECT_EQ(cmd_line("rec x", nullptr), 5);
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "veto", "rec", "x"}}));
    // Left set, the flag could reach beyond the command that was stopped.
    EXPECT_EQ(script_state().thwart_flag, 0);
}

TEST_F(Interpose, InterposersRunAroundTheCommandInOrder) {
    define("one", {"note one"});
    define("two", {"note two"});
    define("late", {"note late $0 $#"});
    ASSERT_EQ(cmd_line("interpose -b rec one", nullptr), 0);
    ASSERT_EQ(cmd_line("interpose -command rec two", nullptr), 0);
    ASSERT_EQ(cmd_line("interpose -after rec late", nullptr), 0);
    EXPECT_EQ(cmd_line("rec x", nullptr), 0);
    // The -before function runs first, the -command function next, and both come ahead of the
    // command itself. In "late", $# is 1, as it does not count the name.
    EXPECT_EQ(calls, (std::vector<strvec>{{"note", "one"}, {"note", "two"}, {"rec", "x"}, {"note", "late", "rec", "1"}}));
}

TEST_F(Interpose, InterposerDoesNotRunItselfAgain) {
    // The body runs the very command it is attached to. Were the interposer to run for that call
    // as well, it would call itself without end.
    define("hook", {"rec inner"});
    ASSERT_EQ(cmd_line("interpose -before rec hook", nullptr), 0);
    EXPECT_EQ(cmd_line("rec outer", nullptr), 0);
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "inner"}, {"rec", "outer"}}));
}

TEST_F(Interpose, AddingTheSameFunctionTwiceKeepsOne) {
    define("hook", {"rec hook"});
    ASSERT_EQ(cmd_line("interpose -before rec hook", nullptr), 0);
    ASSERT_EQ(cmd_line("interpose -before rec hook", nullptr), 0);
    EXPECT_EQ(interposer_records().size(), 1u);
}

TEST_F(Interpose, RemovalWhileRunningWaitsForTheEndOfTheRun) {
    // The "*" covers both functions, including the one being run. The line after the removal shows
    // that the body is still carried out to its end.
    define("first", {"uninterpose -before rec *", "rec first"});
    define("second", {"rec second"});
    ASSERT_EQ(cmd_line("interpose -before rec first", nullptr), 0);
    ASSERT_EQ(cmd_line("interpose -before rec second", nullptr), 0);
    EXPECT_EQ(cmd_line("rec x", nullptr), 0);
    // second went at once; first ran to its end and went then.
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "first"}, {"rec", "x"}}));
    EXPECT_TRUE(interposer_records().empty());
    calls.clear();
    EXPECT_EQ(cmd_line("rec y", nullptr), 0);
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "y"}}));
}

TEST_F(Interpose, RemovedFunctionDoesNothing) {
    define("hook", {"rec hook", "thwart"});
    ASSERT_EQ(cmd_line("interpose -before rec hook", nullptr), 0);
    // The interposer is still attached when its function goes. Its thwart no longer counts, so the
    // command runs as usual.
    ASSERT_TRUE(remove_function("hook"));
    EXPECT_EQ(cmd_line("rec x", nullptr), 0);
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "x"}}));
}

struct RefusedCase {
    const char* name;
    const char* line;
};

class InterposeRefused : public Interpose, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(InterposeRefused, ChangesNothing) {
    // The function exists, so a refusal is due to the command line of the case.
    define("hook", {"rec hook"});
    EXPECT_EQ(cmd_line(GetParam().line, nullptr), -1);
    EXPECT_TRUE(interposer_records().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, InterposeRefused,
                         ::testing::Values(RefusedCase{"NoSuchCommand", "interpose -before nosuch hook"},
                                           RefusedCase{"CommandRefusesInterposers", "interpose -before sealed hook"},
                                           RefusedCase{"UnknownKind", "interpose -x rec hook"},
                                           RefusedCase{"TooFewWords", "interpose -before"},
                                           RefusedCase{"UninterposeWithoutFunction", "uninterpose -before rec"},
                                           RefusedCase{"UninterposeOfNoOperation", "uninterpose -op nosuch hook"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Interpose, OperationHooks) {
    int current = 0;
    // Three messages make 0 to 2 the valid indexes, so 3 below is one that is gone.
    operation_hook_seams().msg_count = [] { return 3; };
    operation_hook_seams().current = [&] { return current; };
    operation_hook_seams().set_current = [&](int i) { current = i; };
    // Without an interposer the result is 0 and nothing is run.
    EXPECT_EQ(run_operation_hooks("delete", 1, "v"), 0);

    define("watch", {"rec $0 $1 $2"});
    ASSERT_EQ(cmd_line("interpose -operation delete watch", nullptr), 0);
    EXPECT_EQ(run_operation_hooks("delete", 1, "v"), 1);
    // The function gets the operation's name, the message number and the value. Index 1 arrives as
    // "2", because numbers shown to functions count from 1.
    EXPECT_EQ(calls, (std::vector<strvec>{{"rec", "delete", "2", "v"}}));
    // The current message is the same after the hooks as before them.
    EXPECT_EQ(current, 0);
    // A message that is gone ends the operation.
    EXPECT_EQ(run_operation_hooks("delete", 3, nullptr), -1);

    // Without a number, thwart ends the operation with -1.
    define("veto", {"thwart"});
    ASSERT_EQ(cmd_line("interpose -op save veto", nullptr), 0);
    EXPECT_EQ(run_operation_hooks("save", 0, nullptr), -1);
    EXPECT_EQ(script_state().thwart_flag, 0);
}

std::string written(bool all) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    EXPECT_EQ(list_interposers(f, all), 0);
    // The stream has to be closed before buf and size are read, as only a flush or close brings
    // them up to date. The buffer then belongs to the caller, who frees it.
    std::fclose(f);
    std::string s(buf, size);
    std::free(buf);
    return s;
}

TEST_F(Interpose, SnapshotInterposersAreNotWrittenAndTheirRemovalIsKept) {
    // No function named early or late is defined in this test: interpose accepts the name alone.
    ASSERT_EQ(cmd_line("interpose -before rec early", nullptr), 0);
    // Everything attached up to here belongs to the snapshot; what follows counts as new.
    mark_snapshot_interposers();
    ASSERT_EQ(cmd_line("interpose -after rec late", nullptr), 0);
    ASSERT_EQ(cmd_line("interpose -operation mail late", nullptr), 0);
    const std::string heads = std::string("#\n# ") + CATMSG(27403) + "\n#\n";
    const std::string ops = std::string("#\n# ") + CATMSG(27404) + "\n#\n";
    // Without all only the interposers added after the mark are written, commands first and
    // operations second, each group under its own heading.
    EXPECT_EQ(written(false), heads + "interpose -after rec late\n" + ops + "interpose -operation mail late\n");
    EXPECT_EQ(written(true), heads + "interpose -before rec early\ninterpose -after rec late\n" + ops +
                                 "interpose -operation mail late\n");
    ASSERT_EQ(cmd_line("uninterpose -before rec early", nullptr), 0);
    // Removing one from the snapshot is remembered with its function and kind, since its absence
    // from the written list would not show it.
    ASSERT_EQ(removed_snapshot_interposers().size(), 1u);
    EXPECT_EQ(removed_snapshot_interposers()[0].function, "early");
    EXPECT_EQ(removed_snapshot_interposers()[0].kind, "-before");
}

}  // namespace
