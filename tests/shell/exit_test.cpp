// The exit hooks, the signal traps, the fatal-signal handling and the one
// way out of the program.
#include "shell/exit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "general/engine_record.h"
#include "shell/argv.h"
#include "shell/cmdline.h"
#include "term/command_loop.h"
#include "term/term_signals.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/signals.h"
#include "shell/task.h"
#include "support/gui_fake.h"
#include "support/stdin_feed.h"

namespace {

std::map<std::string, std::string> vars;
const char* var_lookup(const char* name) {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
}

bool hook_defined = false;

void (*handler_of(int signal))(int) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}
bool function_lookup(const char* name) {
    return hook_defined && std::string(name) == "exit_hook";
}

std::vector<strvec> ran;  // the commands the hooks ran, in order
bool hook_quits = false;
bool hook_fails_fatally = false;
int hook_saw_depth = -1;  // the open operations when exit_hook ran

int record(int, strvec& argv, msg_group*) {
    ran.push_back(argv);
    return 0;
}
int exit_hook(int argc, strvec& argv, msg_group* g) {
    record(argc, argv, g);
    hook_saw_depth = ov_tasks().depth;
    if (hook_quits) cleanup_and_exit(0);  // a hook that quits
    if (hook_fails_fatally) error_message(MSG_FATAL, "%s", "the hook gives up");
    return 0;
}
int failing(int argc, strvec& argv, msg_group* g) {
    record(argc, argv, g);
    return -1;
}
// A command that meets a fatal error inside an operation.
int fatal_inside(int argc, strvec& argv, msg_group* g) {
    record(argc, argv, g);
    TaskScope op(TASK_START | TASK_QUIET, "deep", 0);
    error_message(MSG_FATAL, "%s", "cannot go on");
    return 0;
}
// A command during which the user presses the interrupt key.
int interrupted(int argc, strvec& argv, msg_group* g) {
    record(argc, argv, g);
    std::raise(SIGINT);
    return 0;
}

CommandEntry rows[] = {
    {"exit_hook", exit_hook, 0}, {"saveopts", record, 0},          {"quit", record, 0},
    {"t_trap", record, 0},       {"t_failtrap", failing, 0},       {"t_fatal", fatal_inside, 0},
    {"t_interrupted", interrupted, 0},
};

class Exit : public ::testing::Test {
protected:
    void SetUp() override {
        for (CommandEntry& row : rows) add_command(&row);
        ov_engine() = EngineState{};
        ov_tasks().last_depth = 0;
        vars.clear();
        ran.clear();
        hook_defined = false;
        hook_quits = false;
        hook_fails_fatally = false;
        hook_saw_depth = -1;
        msgout_set_var_lookup(var_lookup);
        exit_set_function_lookup(function_lookup);
        ASSERT_EQ(set_signal_trap(0, ""), 0);
    }
    void TearDown() override {
        msgout_set_var_lookup(nullptr);
        exit_set_function_lookup(nullptr);
        EXPECT_EQ(set_signal_trap(0, ""), 0);
    }

    // Runs cleanup_and_exit under the recording GUI; the exit status.
    int exit_with(int signal) {
        try {
            cleanup_and_exit(signal);
        } catch (const FakeExit& e) {
            return e.status;
        }
        ADD_FAILURE() << "cleanup_and_exit returned";
        return -1000;
    }

    // Runs the command loop on `input` as main does: the exit status, from
    // the loop's end or from the way out.
    int loop_on(const std::string& input) {
        StdinFeed in(input);
        int status;
        try {
            status = command_loop();
        } catch (const FakeExit& e) {
            status = e.status;
        }
        return status;
    }
};

TEST_F(Exit, HooksRunOnceInOrderAndTheValueOfSaveoptsIsOneWord) {
    GuiFake gui;
    hook_defined = true;
    hook_quits = true;  // the exit_hook quits from inside the hooks
    vars["exit_saveopts"] = "my opts; rm -f it's \"x\" a\\b | y";
    ASSERT_EQ(set_signal_trap(0, "t_trap"), 0);
    EXPECT_EQ(exit_with(0), 0);
    ASSERT_EQ(ran.size(), 1u);  // the nested call went straight to the end
    EXPECT_EQ(gui.rec().exits.size(), 1u);

    ran.clear();
    hook_quits = false;
    ASSERT_EQ(set_signal_trap(0, "t_trap"), 0);
    EXPECT_EQ(exit_with(0), 0);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0], strvec{"exit_hook"});
    EXPECT_EQ(ran[1], (strvec{"saveopts", "my opts; rm -f it's \"x\" a\\b | y"}));
    EXPECT_EQ(ran[2], (strvec{"t_trap", "0"}));
}

TEST_F(Exit, SaveoptsWithoutValueAndWithoutHookFunction) {
    GuiFake gui;
    vars["exit_saveopts"] = "";
    EXPECT_EQ(exit_with(0), 0);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0], strvec{"saveopts"});
}

TEST_F(Exit, ExitStatus) {
    GuiFake gui;
    struct Case {
        int signal;
        int last_status;
        int status;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, -1, 1}, {-1, 0, 1}, {SIGTERM, 0, 128 + SIGTERM}, {SIGHUP, 0, 129}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        ov_engine().last_status = c.last_status;
        EXPECT_EQ(exit_with(c.signal), c.status);
        EXPECT_EQ((ov_engine().engine_flags & EF_STARTUP) != 0, c.signal > 0);
        ov_engine().engine_flags = 0;
    }
}

TEST_F(Exit, TrapTableTakesOnlyTheExitTrap) {
    struct Case {
        int signal;
        const char* command;
        int result;
    };
    const Case cases[] = {
        {2, "echo", -1}, {-1, "echo", -1}, {NSIG + 5, "echo", -1}, {2, "", 0}, {-1, "", -1},
        {0, "t_trap", 0}, {0, "", 0}};
    for (const Case& c : cases) EXPECT_EQ(set_signal_trap(c.signal, c.command), c.result);
    EXPECT_EQ(exit_hooks(0), -1);  // cleared by the last case: nothing ran
    EXPECT_EQ(exit_hooks(NSIG + 5), -1);
    EXPECT_EQ(exit_hooks(100000), -1);
    EXPECT_TRUE(ran.empty());
}

TEST_F(Exit, TrapRunsWithItsSignalAndStaysSet) {
    ASSERT_EQ(set_signal_trap(0, "t_failtrap"), 0);
    ov_engine().engine_flags |= EF_NO_REFRESH;
    EXPECT_EQ(exit_hooks(-3), -1);  // a negative signal is 0; the trap's status
    EXPECT_EQ(exit_hooks(0), -1);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1], (strvec{"t_failtrap", "0"}));
    EXPECT_TRUE(ov_engine().engine_flags & EF_NO_REFRESH);  // left as it was found

    ov_engine().engine_flags = 0;
    ASSERT_EQ(set_signal_trap(0, "t_trap"), 0);
    EXPECT_EQ(exit_hooks(0), 0);
    EXPECT_FALSE(ov_engine().engine_flags & EF_NO_REFRESH);
}

TEST_F(Exit, AFatalErrorInAHookEndsTheHooksAndTheProgramFails) {
    GuiFake gui;
    hook_defined = true;
    hook_fails_fatally = true;
    vars["exit_saveopts"] = "x";
    EXPECT_EQ(exit_with(0), 1);
    EXPECT_EQ(ran, std::vector<strvec>{strvec{"exit_hook"}});  // saveopts did not run
    EXPECT_EQ(gui.rec().exits, std::vector<int>{1});
}

// A fatal error deep inside a command is no exit there: the request passes
// every handler of named exceptions, the operations close on the way up, and
// the exit hooks run once the request reaches the top.
TEST_F(Exit, AFatalErrorEndsTheProgramFromTheTopOfTheStack) {
    GuiFake gui;
    hook_defined = true;
    ov_engine().debug_level = 1;  // the end is a failure at every level
    try {
        (void)cmd_line("t_fatal", nullptr);
        ADD_FAILURE() << "the command line returned";
    } catch (const ov_exit_request& request) {
        EXPECT_EQ(request.code, -1);
    }
    EXPECT_EQ(ran, std::vector<strvec>{strvec{"t_fatal"}});  // no hook ran inside
    EXPECT_EQ(ov_tasks().depth, 0);
    EXPECT_TRUE(gui.rec().exits.empty());

    ran.clear();
    gui.rec().boxes.clear();
    EXPECT_EQ(loop_on("t_fatal\nt_trap\n"), 1);
    EXPECT_EQ(ran, (std::vector<strvec>{strvec{"t_fatal"}, strvec{"exit_hook"}}));
    EXPECT_EQ(hook_saw_depth, 0);
    EXPECT_EQ(gui.rec().exits, std::vector<int>{1});
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].text, "cannot go on");
}

// Binds `handler` to `signal` for its lifetime.
class Bound {
public:
    Bound(int signal, void (*handler)(int)) : signal_(signal) {
        signals_prepare();
        struct sigaction act {};
        act.sa_handler = handler;
        sigemptyset(&act.sa_mask);
        sigaction(signal, &act, &old_);
    }
    ~Bound() { sigaction(signal_, &old_, nullptr); }

private:
    int signal_;
    struct sigaction old_ {};
};

TEST_F(Exit, FatalSignalIsHandledAtThePollNotInTheHandler) {
    GuiFake gui;
    hook_defined = true;
    Bound bound(SIGTERM, fatal_signal);
    std::raise(SIGTERM);
    EXPECT_TRUE(signals_pending());
    EXPECT_TRUE(gui.rec().printed.empty());
    int code = 0;
    try {
        poll_signals();
        ADD_FAILURE() << "poll_signals returned";
    } catch (const ov_exit_request& request) {
        code = request.code;
    }
    EXPECT_FALSE(signals_pending());
    EXPECT_EQ(gui.rec().printed, "orvex: software termination signal from kill\n");
    EXPECT_TRUE(ran.empty()) << "the exit hooks ran from inside the poll";
    EXPECT_EQ(exit_with(code), 128 + SIGTERM);
    EXPECT_EQ(ran, std::vector<strvec>{strvec{"exit_hook"}});
    poll_signals();  // handled once
    EXPECT_EQ(gui.rec().exits.size(), 1u);
}

// A terminate or hang-up that comes while quit writes the folders back is
// not acted on there (the write is finished first), and the normal end
// that follows still ends with 128 plus the signal; an interrupt is no end.
TEST_F(Exit, AnEndSignalDuringTheEndGivesItsStatus) {
    const int cases[][2] = {{SIGTERM, 128 + SIGTERM}, {SIGHUP, 128 + SIGHUP}, {SIGINT, 0}};
    for (const auto& [sig, status] : cases) {
        SCOPED_TRACE(sig);
        GuiFake gui;
        Bound bound(sig, fatal_signal);
        ov_engine().last_status = 0;
        std::raise(sig);
        EXPECT_EQ(exit_with(0), status);
        try {
            poll_signals();  // the record is cleared for the next case
        } catch (const ov_exit_request&) {
        }
        ov_engine().engine_flags = 0;
    }
}

TEST_F(Exit, StartUpBindsTheRecordingHandlersAndAResetGivesThemBack) {
    const int bound[] = {SIGTERM, SIGHUP};
    // The terminal's keys and its window's size are its front end's.
    const int unbound[] = {SIGSEGV, SIGBUS, SIGINT, SIGQUIT, SIGWINCH};
    std::map<int, void (*)(int)> before;
    for (int s : bound) before[s] = handler_of(s);
    for (int s : unbound) before[s] = handler_of(s);
    before[SIGXFSZ] = handler_of(SIGXFSZ);
    signals_install();
    // A write past the file-size limit fails with EFBIG instead of ending
    // the program.
    EXPECT_EQ(handler_of(SIGXFSZ), SIG_IGN);
    for (int s : bound) {
        SCOPED_TRACE(s);
        struct sigaction now {};
        sigaction(s, nullptr, &now);
        EXPECT_EQ(now.sa_handler, fatal_signal);
        EXPECT_FALSE(now.sa_flags & SA_RESTART) << "a read at the prompt must return";
    }
    for (int s : unbound) EXPECT_EQ(handler_of(s), before[s]) << s;
    ov_state_reset();
    for (int s : bound) EXPECT_EQ(handler_of(s), before[s]) << s;
    EXPECT_EQ(handler_of(SIGXFSZ), before[SIGXFSZ]);
}

// An interrupt during a line is acted on when the line is done, before the
// next one is read: the next line is not lost.  Without the ready bit (no
// start-up done) the same interrupt ends the program.
TEST_F(Exit, AnInterruptDuringALineAbandonsOnlyThatLine) {
    GuiFake gui;
    signals_install();
    term_signals_install();
    ov_engine().engine_flags = EF_GUI_READY;
    EXPECT_EQ(loop_on("t_interrupted\nt_trap\n"), 0);
    EXPECT_EQ(gui.rec().printed, "orvex: interrupt (rubout)\n");
    EXPECT_EQ(ran, (std::vector<strvec>{strvec{"t_interrupted"}, strvec{"t_trap"}}));
    EXPECT_EQ(gui.rec().exits, std::vector<int>{0});  // only the end of input quit

    ran.clear();
    ov_engine().engine_flags = 0;
    EXPECT_EQ(loop_on("t_interrupted\nt_trap\n"), 128 + SIGINT);
    EXPECT_EQ(ran, std::vector<strvec>{strvec{"t_interrupted"}});
}

TEST_F(Exit, FatalSignalsThatDoNotEndTheProgram) {
    GuiFake gui;
    Bound bound(SIGUSR1, fatal_signal);

    ov_engine().engine_flags = EF_IN_LIST;  // between commands: only SIGTERM and SIGHUP count
    std::raise(SIGUSR1);
    poll_signals();
    EXPECT_EQ(gui.rec().printed, "");

    ov_engine().engine_flags = EF_GUI_READY | EF_COMPOSE_MODE;  // terminal: back to the command loop
    std::raise(SIGUSR1);
    EXPECT_THROW(poll_signals(), ov_recovery_jump);
    EXPECT_EQ(gui.rec().printed, "orvex: user defined signal 1\n");
    EXPECT_FALSE(ov_engine().engine_flags & EF_COMPOSE_MODE);
    EXPECT_TRUE(gui.rec().exits.empty());
    std::signal(SIGALRM, SIG_DFL);
}

TEST_F(Exit, AbortSignalEndsWithoutTheExitHooks) {
    GuiFake gui;
    hook_defined = true;
    vars["exit_saveopts"] = "x";
    Bound bound(SIGUSR2, abort_signal);
    std::raise(SIGUSR2);
    int code = 0;
    try {
        poll_signals();
        ADD_FAILURE() << "poll_signals returned";
    } catch (const ov_exit_request& request) {
        code = request.code;
    }
    EXPECT_EQ(exit_with(code), 128 + SIGUSR2);
    EXPECT_EQ(gui.rec().exits, std::vector<int>{128 + SIGUSR2});
    EXPECT_EQ(gui.rec().printed, "orvex: fatal error; the program stops\n");
    EXPECT_TRUE(ran.empty());
    struct sigaction now {};
    sigaction(SIGUSR2, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(Exit, QuitQuestion) {
    GuiFake gui;
    ov_engine().gui_mode = 2;
    gui.rec().confirm_answer = 2;
    confirm_quit_callback();
    EXPECT_TRUE(ran.empty());
    gui.rec().confirm_answer = 1;
    confirm_quit_callback();
    EXPECT_EQ(ran, std::vector<strvec>{strvec{"quit"}});
    EXPECT_EQ(gui.rec().questions, (std::vector<std::string>{"Do you really want to quit?",
                                                             "Do you really want to quit?"}));
}

TEST_F(Exit, SignalDescriptions) {
    EXPECT_STREQ(signal_description(SIGINT), "interrupt (rubout)");
    EXPECT_STREQ(signal_description(SIGHUP), "hangup");
    EXPECT_STREQ(signal_description(0), "no error");
    EXPECT_NE(signal_description(SIGRTMIN + 1), nullptr);
}

}  // namespace
