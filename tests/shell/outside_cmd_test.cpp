// Outside programs named as commands while the variable unix is set.
#include "shell/outside_cmd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "compat/process.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

std::vector<strvec> started;
int exit_code = 0;

run_result pretend(const std::vector<std::string>& argv, const run_options& options) {
    EXPECT_TRUE(options.program_takes_interrupts);
    started.emplace_back(argv.begin(), argv.end());
    if (argv[0] == "missing") return {false, 0, ENOENT};
    return {true, exit_code << 8, 0};
}

std::vector<strvec> piped;
int pipe_row(int, strvec& argv, msg_group*) {
    piped.push_back(argv);
    return 5;
}

class OutsideCommands : public ::testing::Test {
protected:
    void SetUp() override {
        started.clear();
        piped.clear();
        exit_code = 0;
        register_table_commands();
        register_variable_commands("");
        process_set_runner(pretend);
    }
    GuiFake gui_;
};

TEST_F(OutsideCommands, TheWordsReachTheProgramAsOneVector) {
    ASSERT_EQ(set_var("unix"), 0);
    EXPECT_EQ(cmd_line("prog 'two words' 'x; rm -rf y' \"a|b\" '' last", nullptr), 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (strvec{"prog", "two words", "x; rm -rf y", "a|b", "", "last"}));
    // An unquoted ";" still ends the command: the second one is a command of its own.
    started.clear();
    EXPECT_EQ(cmd_line("one a; two b", nullptr), 0);
    EXPECT_EQ(started, (std::vector<strvec>{{"one", "a"}, {"two", "b"}}));
}

TEST_F(OutsideCommands, WhenTheStepApplies) {
    struct Case {
        const char* what;
        bool unix_set;
        uint32_t flags;
        const char* line;
        int status;
        bool runs;
    };
    const Case cases[] = {
        {"unix unset: an unknown command", false, 0, "prog x", -1, false},
        {"after builtin: an unknown command", true, 0, "builtin prog x", -1, false},
        {"a command of the engine wins", true, 0, "set x=1", 0, false},
        {"not while start-up files are read", true, EF_STARTUP, "prog x", -1, false},
        {"a program run", true, 0, "prog x", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        started.clear();
        gui_.rec().boxes.clear();
        if (c.unix_set)
            ASSERT_EQ(set_var("unix"), 0);
        else
            (void)unset_var(OptionListId::set_options, "unix");
        ov_engine().engine_flags = c.flags;
        EXPECT_EQ(cmd_line(c.line, nullptr), c.status);
        EXPECT_EQ(started.size(), c.runs ? 1u : 0u);
        const bool unknown = !c.unix_set || std::string(c.line).rfind("builtin", 0) == 0;
        bool reported_unknown = false;
        for (const GuiRecord::Box& b : gui_.rec().boxes)
            reported_unknown = reported_unknown || b.text.find("prog: ") == 0;
        EXPECT_EQ(reported_unknown, unknown);
        ov_engine().engine_flags = 0;
    }
}

TEST_F(OutsideCommands, TheStatusFollowsTheProgram) {
    ASSERT_EQ(set_var("unix"), 0);
    exit_code = 0;
    EXPECT_EQ(exec_program({"prog"}), 0);
    exit_code = 3;
    EXPECT_EQ(exec_program({"prog"}), -1);
    EXPECT_EQ(cmd_line("prog", nullptr), -1);
    EXPECT_EQ(exec_program({"-wait", "prog", "x"}), -1);
    EXPECT_EQ(started.back(), (strvec{"prog", "x"}));

    EXPECT_EQ(exec_program({"missing", "a b"}), -1);
    ASSERT_FALSE(gui_.rec().boxes.empty());
    EXPECT_EQ(gui_.rec().boxes.back().text,
              "Can't execute \"missing a b\", error " + std::to_string(ENOENT));
}

TEST_F(OutsideCommands, PipedInputGoesToThePipeCommand) {
    ASSERT_EQ(set_var("unix"), 0);
    static constexpr CommandEntry rows[] = {{"pipe", pipe_row, 0}};
    strvec argv{"prog", "x"};
    ov_engine().engine_flags |= EF_INPUT_PIPED;
    // Without a pipe command the program runs as it would without the pipe.
    EXPECT_EQ(exec_outside_command(2, argv, nullptr, false), 0);
    EXPECT_EQ(started.size(), 1u);
    register_commands(rows);
    EXPECT_EQ(exec_outside_command(2, argv, nullptr, false), 5);
    EXPECT_EQ(piped, std::vector<strvec>{argv});
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(exec_outside_command(2, argv, nullptr, true), std::nullopt);
}

// The real thing: a program sees each word as one argument.
TEST_F(OutsideCommands, AProgramRunsWithoutAShell) {
    process_set_runner(nullptr);
    ScratchDir dir;
    const std::string out = dir.path() + "/args";
    const std::string script = dir.write(
        "show", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " + out + "\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    ASSERT_EQ(set_var("unix"), 0);
    EXPECT_EQ(cmd_line("'" + script + "' 'a b; c' '$HOME' '`x`'", nullptr), 0);
    EXPECT_EQ(ScratchDir::read(out), "[a b; c]\n[$HOME]\n[`x`]\n");
}

}  // namespace
