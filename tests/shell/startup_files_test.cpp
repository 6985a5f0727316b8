// The source command and the choice of the user's start-up file.
#include "shell/startup_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/function_frame.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/script.h"
#include "shell/startup_fixture.h"
#include "shell/var_cmds.h"
#include "shell/var_hooks.h"
#include "support/gui_fake.h"

namespace {

// count prints a mark per run; args prints the positional parameters.
int count(int, strvec&, msg_group*) {
    // No line end is printed, so the number of "+" signs is the number of runs.
    print("+");
    return 0;
}
int args(int, strvec&, msg_group*) {
    // Outside any call there is no frame, and the list prints as "[]".
    const FunctionFrame* f = current_frame();
    print("[%s]\n", f ? vec_join(f->argv, " ").c_str() : "");
    return 0;
}

constexpr CommandEntry test_rows[] = {
    {"count", count, 0},
    {"args", args, 0},
};

// Runs source lines against a home directory of its own and looks at two separate channels,
// printed text and message boxes. SetUp registers the commands and points the variable "home" at
// the test's home, where the start-up file is looked for.
class Source : public ::testing::Test {
protected:
    void SetUp() override {
        ov_engine().engine_flags |= EF_NOT_TTY;
        register_commands(test_rows);
        register_variable_commands();
        register_startup_commands();
        (void)set_var("home", "=", env_.home().path());
    }

    std::string printed() { return gui_.rec().printed; }
    // Joins only the message boxes, each with a line end added, so an expected report needs that
    // "\n" too. An empty string means that no box was shown.
    std::string reports() {
        std::string all;
        for (const GuiRecord::Box& b : gui_.rec().boxes) all += b.text + "\n";
        return all;
    }

    StartupEnv env_;
    GuiFake gui_;
    TempDir dir_;
};

TEST_F(Source, RunsTheFileThroughEitherName) {
    const std::string f = dir_.write("a.rc", "count\ncount\n");
    EXPECT_EQ(cmd_line("source " + f, nullptr), 0);
    EXPECT_EQ(cmd_line("take " + f, nullptr), 0);
    // Two names for the command, each running a file with two count lines, give four marks.
    EXPECT_EQ(printed(), "++++");
}

TEST_F(Source, ArgumentsArePositionalWhileItRuns) {
    const std::string f = dir_.write("a.rc", "args\n");
    EXPECT_EQ(cmd_line("source " + f + " one two", nullptr), 0);
    EXPECT_EQ(cmd_line("source " + f, nullptr), 0);
    // With arguments, the file's path comes first in the list and the words follow it. Without
    // any, no frame is made and args prints "[]". The last check shows that the frame of the first
    // call was taken down again.
    EXPECT_EQ(printed(), "[" + f + " one two]\n[]\n");
    EXPECT_EQ(current_frame(), nullptr);
}

TEST_F(Source, Failures) {
    // A missing file fails without a word, and only its status -1 tells. A directory gets the
    // different status -2 and a message box.
    EXPECT_EQ(cmd_line("source " + dir_.path() + "/nosuch", nullptr), -1);
    EXPECT_EQ(reports(), "");
    EXPECT_EQ(cmd_line("source " + dir_.path(), nullptr), -2);
    EXPECT_EQ(reports(), message_text(26641, dir_.path().c_str()) + "\n");
}

TEST_F(Source, UnreadableFileIsReported) {
    // Permission bits do not stop root from opening the file, so the expected failure would not
    // happen there.
    if (geteuid() == 0) GTEST_SKIP() << "every file is readable to root";
    const std::string f = dir_.write("locked.rc", "count\n");
    ASSERT_EQ(chmod(f.c_str(), 0), 0);
    EXPECT_EQ(cmd_line("source " + f, nullptr), -1);
    EXPECT_EQ(reports(), message_text(26897, f.c_str()) + ": Permission denied.\n");
}

TEST_F(Source, FailedExpansionIsReported) {
    // Replaces the expansion hook with one that refuses whatever it is given and supplies the
    // reason, which ends up behind the word in the printed text.
    var_hooks().expand_path = [](std::string_view,
                                 std::string& error) -> std::optional<std::string> {
        error = "no such user";
        return std::nullopt;
    };
    // The "~" word fails in the line's expansion, before source runs.
    EXPECT_EQ(cmd_line("source ~nobody/x", nullptr), -1);
    EXPECT_EQ(printed(), "~nobody: no such user\n");
}

TEST_F(Source, ScriptSourcingItselfStopsAtTheLimit) {
    // The path is needed before the file exists, because the file's own text has to name it.
    const std::string f = dir_ / "self.rc";
    (void)dir_.write("self.rc", "count\nsource " + f + "\n");
    EXPECT_EQ(cmd_line("source " + f, nullptr), -1);
    // Every level prints "+" before it sources the file again, so there are exactly
    // source_max_depth marks, followed by the message of the call that was refused. That failure
    // is the last command on each level, so -1 travels back out to the first.
    EXPECT_EQ(printed(), std::string(source_max_depth, '+') +
                             message_text(26905, f.c_str(), source_max_depth));
    // The count has to come back to 0 even after a failure, or later source commands would start
    // closer to the limit.
    EXPECT_EQ(script_state().source_depth, 0);
}

TEST_F(Source, StartupReadOfTheUserFile) {
    strvec none;
    // Called with a count of 0 and no words, ov_source reads the user's start-up file. The typed
    // command without a file name takes another path and runs system.rc.
    EXPECT_EQ(ov_source(0, none, nullptr), -1);  // no start-up file: silently nothing
    (void)env_.home().write("orvex.rc", "count\n");
    EXPECT_EQ(ov_source(0, none, nullptr), 0);
    EXPECT_EQ(printed(), "+");
    EXPECT_EQ(reports(), "");
}

TEST_F(Source, TypedWithoutFileRunsSystemRc) {
    init_state().system_rc_path = dir_.write("system.rc", "count\n");
    EXPECT_EQ(cmd_line("source", nullptr), 0);
    EXPECT_EQ(printed(), "+");
}

TEST_F(Source, MissingSystemRcTriesTheAlternative) {
    InitState& init = init_state();
    init.system_rc_path = dir_ / "system.rc";
    init.alt_system_rc_path = dir_ / "alt.rc";
    // At first neither file exists, which fails silently like any other missing file. Once alt.rc
    // is there the same line succeeds, so the alternative is looked up at each call.
    EXPECT_EQ(cmd_line("source " + init.system_rc_path, nullptr), -1);
    EXPECT_EQ(reports(), "");
    (void)dir_.write("alt.rc", "count\n");
    EXPECT_EQ(cmd_line("source " + init.system_rc_path, nullptr), 0);
    EXPECT_EQ(printed(), "+");
}

// user_rc_path: which files exist, which variables are set, and what each
// way of asking gives.
struct RcCase {
    const char* name;
    std::optional<std::string> orvexrc, mailrc;
    bool orvex_rc, vell_rc;                // files in the home
    std::string command, saving, startup;  // "{home}" and "{sys}" stand for paths; "" none
};

class UserRc : public ::testing::TestWithParam<RcCase> {
protected:
    StartupEnv env_;
    GuiFake gui_;
};

TEST_P(UserRc, Chooses) {
    const RcCase& c = GetParam();
    const std::string home = env_.home().path();
    (void)set_var("home", "=", home);
    // This path serves only as text to compare with; the test creates no file there.
    init_state().system_rc_path = "/lib/system.rc";
    env_.env().set("ORVEXRC", c.orvexrc);
    env_.env().set("MAILRC", c.mailrc);
    if (c.orvex_rc) (void)env_.home().write("orvex.rc", "");
    if (c.vell_rc) (void)env_.home().write("vell.rc", "");
    // Fills in one placeholder of each kind, after the home directory for this test is known. An
    // empty expectation stays empty.
    auto fill = [&](std::string s) {
        if (size_t p = s.find("{home}"); p != std::string::npos) s.replace(p, 6, home);
        if (size_t p = s.find("{sys}"); p != std::string::npos) s.replace(p, 5, "/lib/system.rc");
        return s;
    };
    // The three combinations of arguments belong to the columns `command`, `saving` and `startup`,
    // in that order. value_or turns "no path" into "", which is how the table writes it.
    EXPECT_EQ(user_rc_path(true, false, false).value_or(""), fill(c.command));
    EXPECT_EQ(user_rc_path(false, true, true).value_or(""), fill(c.saving));
    EXPECT_EQ(user_rc_path(false, false, false).value_or(""), fill(c.startup));
}

// ORVEXRC comes first, then MAILRC, then orvex.rc and then vell.rc in the home. Saving passes over
// MAILRC, so the second row gives "/y/rc" for the other two but orvex.rc for saving. With nothing
// found, a command falls back on system.rc, saving names an orvex.rc that does not exist yet, and
// startup gets no path at all.
const RcCase rc_cases[] = {
    {"OrvexrcFirst", "/x/rc", "/y/rc", true, true, "/x/rc", "/x/rc", "/x/rc"},
    {"MailrcNotForSaving", std::nullopt, "/y/rc", true, false, "/y/rc", "{home}/orvex.rc", "/y/rc"},
    {"OrvexRcInHome", std::nullopt, std::nullopt, true, true, "{home}/orvex.rc", "{home}/orvex.rc",
     "{home}/orvex.rc"},
    {"VellRcInHome", std::nullopt, std::nullopt, false, true, "{home}/vell.rc", "{home}/vell.rc",
     "{home}/vell.rc"},
    {"NoFile", std::nullopt, std::nullopt, false, false, "{sys}", "{home}/orvex.rc", ""},
    {"EmptyVariablesCountAsUnset", "", "", false, false, "{sys}", "{home}/orvex.rc", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, UserRc, ::testing::ValuesIn(rc_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
