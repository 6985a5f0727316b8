// lpr: the print command a job runs, one job per message or one for all,
// files, and the printed mark given only for jobs that ended well.
#include "msgs/cmds/lpr.h"

#include <gtest/gtest.h>

#include <string>

#include "msgs/cmds/folder_open.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mbox_fixture.h"
#include "shell/cmdline.h"
#include "shell/print_cmd.h"
#include "shell/var_cmds.h"
#include "support/outside_tool.h"

namespace {

// Each body has a word of its own, so the output shows which message arrived, and a print command
// can be made to fail on "second" alone.
const char* const two_messages =
    "From ann@example.com Mon Jan  1 09:00:00 2024\n"
    "Subject: one\n"
    "\n"
    "first body\n"
    "\n"
    "From bob@example.com Tue Jan  2 09:00:00 2024\n"
    "Subject: two\n"
    "\n"
    "second body\n";

class Lpr : public ::testing::Test {
protected:
    void SetUp() override {
        register_variable_commands();
        msgs_install();
        register_lpr_commands();
        // Opening the box makes its folder current; run() and printed() both work on the current
        // folder.
        ASSERT_NE(box.open(two_messages), nullptr);
        out = scratch.path() + "/out.prn";
    }
    int run(const std::string& line) {
        msg_group g;
        EXPECT_TRUE(msg_group_init(g, current_folder().mf_group.msg_cnt));
        return cmd_line(line, &g);
    }
    // n is an index from 0, so printed(0) is message 1 of the command line.
    static bool printed(int n) { return (current_folder().mf_msgs[static_cast<size_t>(n)].m_flags & PRINTED) != 0; }
    MboxTest box;
    ScratchDir scratch;
    std::string out;
};

TEST_F(Lpr, BothMessagesReachTheCommandAndAreMarked) {
    // The command appends because each message is a job of its own; with a plain ">" the second
    // job would wipe out the first. Separate jobs also need no form feed between them, which is
    // checked below.
    ASSERT_EQ(run("set print_cmd=\"cat >> " + out + "\""), 0);
    EXPECT_EQ(run("lpr 1-2"), 0);
    const std::string text = ScratchDir::read(out);
    EXPECT_NE(text.find("first body"), std::string::npos);
    EXPECT_NE(text.find("second body"), std::string::npos);
    EXPECT_EQ(text.find('\f'), std::string::npos);
    EXPECT_TRUE(printed(0));
    EXPECT_TRUE(printed(1));
    // The new marks are changes to the folder, so it must be flagged for writing back.
    EXPECT_TRUE(current_folder().mf_flags & MF_NEEDS_UPDATE);
}

TEST_F(Lpr, OneJobSeparatesByFormFeeds) {
    ASSERT_EQ(run("set print_cmd=\"cat >> " + out + "\""), 0);
    // "-s" joins the messages into one job, where a form feed follows the first body. "-n" leaves
    // the headers out, hence no "Subject".
    EXPECT_EQ(run("lpr -s -n 1-2"), 0);
    const std::string text = ScratchDir::read(out);
    EXPECT_EQ(text.find("Subject"), std::string::npos);
    EXPECT_NE(text.find("first body\n\f"), std::string::npos) << text;
}

TEST_F(Lpr, OnlyMessagesWhoseJobSucceededAreMarked) {
    // The job holding the second message fails.
    ASSERT_EQ(run("set print_cmd='t=$(cat); case \"$t\" in *second*) exit 1;; esac; printf %s \"$t\" >> " +
                  out + "'"),
              0);
    // The command reads the whole job into t and exits with 1 if it contains "second", otherwise
    // it appends the job to the file. The status is -1 because one job failed, yet message 1 keeps
    // the mark its own job earned.
    EXPECT_EQ(run("lpr 1-2"), -1);
    EXPECT_TRUE(printed(0));
    EXPECT_FALSE(printed(1));
    // In one job, a failure leaves every message unmarked.
    current_folder().mf_msgs[0].m_flags &= ~PRINTED;
    // The mark from the first run was cleared just above; otherwise printed(0) would still be true
    // whatever this run does.
    EXPECT_EQ(run("lpr -s 1-2"), -1);
    EXPECT_FALSE(printed(0));
    EXPECT_FALSE(printed(1));
}

TEST_F(Lpr, FilesArePrintedAndAMissingOneReported) {
    const std::string a = scratch.write("a.txt", "file a\n");
    ASSERT_EQ(run("set print_cmd=\"cat >> " + out + "\""), 0);
    // The missing file stands between two good ones, so the doubled output proves that the command
    // goes on after it, although the status is still -1.
    EXPECT_EQ(run("lpr " + a + " " + scratch.path() + "/missing.txt " + a), -1);
    EXPECT_EQ(ScratchDir::read(out), "file a\nfile a\n");
    EXPECT_FALSE(printed(0));
}

TEST_F(Lpr, BadOptions) {
    EXPECT_EQ(run("lpr -P"), -1);
    EXPECT_EQ(run("lpr -c"), -1);
    EXPECT_EQ(run("lpr -x 1"), -1);
    EXPECT_FALSE(printed(0));
}

TEST_F(Lpr, CommandLines) {
    struct Case {
        const char* set;  // variables set first
        PrintRequest request;
        const char* printer;
        const char* line;
    };
    // %O becomes the whole printer option, "-Plaser" by default or the text of printer_opt, while
    // %P is the bare name. A command with neither is left alone and gets no printer. A command in
    // the request is used in place of print_cmd, and a printer that starts with "-" is taken as
    // the option itself, so "-local" gets no "-P".
    const Case cases[] = {
        {"", {}, "lp", "lpr -Plp"},
        {"set print_cmd='myprint %O now'", {}, "laser", "myprint -Plaser now"},
        {"set print_cmd='cat > /dev/null'", {}, "laser", "cat > /dev/null"},
        {"set print_cmd='p %P' printer_opt='-d %P'", {}, "ink", "p ink"},
        {"set printer_opt='-d %P'", {}, "ink", "lpr -d ink"},
        {"", {std::nullopt, std::string("own -x %O"), false}, "ink", "own -x -Pink"},
        {"", {}, "-local", "lpr -local"},
        // A printer name that is no plain word stays one word.
        {"", {}, "a;b $(x)", "lpr -P'a;b $(x)'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Variables outlive a command line, so those of the previous case must be removed first.
        ASSERT_EQ(run("unset print_cmd printer_opt"), 0);
        if (*c.set) {
            ASSERT_EQ(run(c.set), 0);
        }
        EXPECT_EQ(print_command_line(c.request, c.printer), c.line);
    }
}

TEST_F(Lpr, PrinterChoice) {
    EXPECT_EQ(choose_printer(std::nullopt), "lp");
    EXPECT_EQ(choose_printer(std::string("laser")), "laser");
    ASSERT_EQ(run("set printer=ink"), 0);
    EXPECT_EQ(choose_printer(std::nullopt), "ink");
    // A printer set to nothing is still set, so the result is empty and does not fall back to
    // "lp".
    ASSERT_EQ(run("set printer="), 0);
    EXPECT_EQ(choose_printer(std::nullopt), "");
}

}  // namespace
