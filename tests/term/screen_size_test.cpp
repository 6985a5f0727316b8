// The screen follows the terminal on standard output: a pseudo-terminal of
// the test's own stands in for it while the size is read.
#include "term/screen_size.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "shell/saveopts.h"
#include "shell/var_cmds.h"
#include "shell/var_effects.h"
#include "support/gui_fake.h"

namespace {

// Checks that crt, screen and summary_fmt follow the size of the terminal on standard output until
// the user sets them. Each test gives a pseudo-terminal a size through its master side, puts the
// slave side in place of standard output while screen_follow_terminal runs, and then reads the
// variables back. The values set in SetUp are the starting point that the terminal's size
// replaces.
class ScreenSize : public ::testing::Test {
protected:
    void SetUp() override {
        register_variable_commands();
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
        // process.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        // The slave side can be opened after grantpt and unlockpt have both succeeded on the
        // master, so this order matters.
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        // What the variable file gives at the start.
        run("set crt=24 screen=18 summary_fmt='%22n %M %-2N %T (%l) %.23s'");
    }
    // Runs even when an assertion in SetUp failed, so a descriptor still at -1 is skipped.
    void TearDown() override {
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }

    static void run(const std::string& line) { (void)cmd_line(line, nullptr); }

    // Follows a terminal of `columns` by `rows`, standing in for standard
    // output meanwhile.
    void follow(unsigned short columns, unsigned short rows) {
        winsize ws{};
        ws.ws_row = rows;
        ws.ws_col = columns;
        ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
        follow_on(slave_);
    }

    // Follows with `fd` as standard output.
    static void follow_on(int fd) {
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        ASSERT_GE(saved, 0);
        dup2(fd, STDOUT_FILENO);
        screen_follow_terminal();
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }

    // Gives an unset variable a text of its own, so that it differs from one set to an empty
    // value.
    static std::string value(const char* name) {
        const char* v = get_var(name);
        return v ? v : "(unset)";
    }

    GuiFake gui;
    int master_ = -1;
    int slave_ = -1;
};

TEST_F(ScreenSize, FollowsTheTerminalWhileNobodySetsIt) {
    struct Step {
        const char* before;  // a command line run first
        unsigned short columns, rows;
        std::string crt, screen, format;
        int crt_lines;  // what the pager takes
    };
    // The steps build on each other, so screen=5 stays in the later rows. screen is the rows less
    // 6, but at least 1: 40 gives 34 and 6 gives 1. The last field of the format grows from 23 by
    // the columns beyond 80, so 120 gives 63. At 60 columns it would be 3; it stops at 10, and the
    // missing 7 come off %22n, leaving 15. At 40 columns that field stops at 8.
    const Step steps[] = {
        {"", 120, 40, "40", "34", "%22n %M %-2N %T (%l) %.63s", 40},
        {"", 100, 30, "30", "24", "%22n %M %-2N %T (%l) %.43s", 30},
        {"", 60, 6, "6", "1", "%15n %M %-2N %T (%l) %.10s", 6},
        {"", 40, 6, "6", "1", "%8n %M %-2N %T (%l) %.10s", 6},
        {"set screen=5", 80, 24, "24", "5", "%22n %M %-2N %T (%l) %.23s", 24},
        {"set summary_fmt='%s'", 132, 50, "50", "5", "%s", 50},
        {"unset crt", 90, 30, "(unset)", "5", "%s", 18},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.columns) + "x" + std::to_string(s.rows) + " " + s.before);
        if (*s.before) run(s.before);
        follow(s.columns, s.rows);
        EXPECT_EQ(value("crt"), s.crt);
        EXPECT_EQ(value("screen"), s.screen);
        EXPECT_EQ(value("summary_fmt"), s.format);
        EXPECT_EQ(var_words().crt_lines, s.crt_lines);
    }
}

// Each variable is judged by itself: crt keeps the user's 30 while screen still follows the 40
// rows.
TEST_F(ScreenSize, SettingsSetAtTheStartStay) {
    run("set crt=30");
    follow(120, 40);
    EXPECT_EQ(value("crt"), "30");
    EXPECT_EQ(value("screen"), "34");
}

TEST_F(ScreenSize, WhatFollowsIsNotSaved) {
    register_saveopts_commands();
    follow(120, 40);
    snapshot_options();
    // The values now differ from the snapshot, yet they came from the terminal and not from the
    // user, so they must stay out of the saved text. The toplines setting proves that real changes
    // are still written.
    follow(100, 30);  // after the start-up files, the window changes
    run("set toplines=9");
    const std::string saved = saveopts_text({"set"}, false, false);
    EXPECT_NE(saved.find("set toplines=9\n"), std::string::npos) << saved;
    for (const char* name : {"crt", "screen", "summary_fmt"})
        EXPECT_EQ(saved.find(name), std::string::npos) << name << " in\n" << saved;
}

TEST_F(ScreenSize, NothingUnderTheWindowsOrWithoutATerminal) {
    ov_engine().gui_mode = 1;
    follow(120, 40);
    EXPECT_EQ(value("crt"), "24");
    // Window mode is switched off again so that the second half depends on /dev/null alone, which
    // has no terminal size to read.
    ov_engine().gui_mode = 0;
    const int null = open("/dev/null", O_WRONLY);
    ASSERT_GE(null, 0);
    follow_on(null);
    close(null);
    EXPECT_EQ(value("crt"), "24");
}

}  // namespace
