/*
 * Follows deleted messages into the tomb, a text file with one line of burial time and key digest
 * per ghost, and out of it again when they expire. The Tomb fixture points the tombfile variable
 * and the system mailbox into a scratch directory. Some tests go through update_folder and the
 * quit command, others call the ghost functions directly. Order matters to the latter: lines that
 * were buried must be sealed before the tomb is read or another one opened. The open tomb and the
 * step hook belong to the process, so each test resets them when it ends.
 */
#include "syncstore/tomb.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "general/except.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/folder_write.h"
#include "msgs/folder_fixture.h"
#include "shell/cmdline.h"
#include "shell/exit.h"
#include "shell/init.h"
#include "shell/quit.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "syncstore/mfldr.h"

namespace {

const std::string oracle = std::string(OV_TEST_DATA_DIR) + "/../syncstore/digest_oracle.py";
constexpr std::int64_t day = 86400;

// Builds a mailbox in which each message starts with a "From " separator and ends with a blank
// line. Sender, subject, Message-Id and body carry the number, so no two messages share a digest.
std::string spool_text(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "From sender" + std::to_string(i) + "@example.org Mon Jan  1 09:00:00 2024\nFrom: p" +
               std::to_string(i) + "@example.org\nSubject: message " + std::to_string(i) +
               "\nMessage-Id: <" + std::to_string(i) + "@test>\n\nbody " + std::to_string(i) + "\n\n";
    return out;
}

// The key digests the oracle computes for the messages of a mailbox.
std::vector<std::string> oracle_keys(const std::string& path) {
    const ToolRun run = run_tool({find_tool("python3"), oracle, path}, "");
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> keys;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) {
        // A digest contains spaces itself, so the line is cut at its first space and at " | ". In
        // "3 0123 4567 ... 3210 | ..." sp is 1, and the key runs from position 2 up to the bar.
        const std::size_t sp = line.find(' ');
        keys.push_back(line.substr(sp + 1, line.find(" | ") - sp - 1));
    }
    return keys;
}

// Line ends are dropped, and an empty text gives no lines at all, which is how an empty tomb
// compares.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Repeats the four bytes of n and adds 37 times the position to each, modulo 256. For n = 1 the
// digest starts 1, 37, 74, 111, 149. The first four bytes alone tell any two values of n apart.
msg_digest digest_n(int n) {
    msg_digest d{};
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<unsigned char>((n >> (8 * (i % 4))) + i * 37);
    return d;
}

// Leaves out the line end, so that the result compares directly with lines_of; whoever writes a
// file adds it.
std::string line_of(std::int64_t t, int n) { return std::to_string(t) + " " + digest_to_text(digest_n(n)); }

class Tomb : public testing::Test {
protected:
    void SetUp() override {
        register_quit_commands();
        msgs_install();
        sync_install();
        tomb = dir.path() + "/tomb";
        ASSERT_EQ(set_var("tombfile", "=", tomb), 0);
        ASSERT_EQ(set_var("hold"), 0);
        spool = dir.path() + "/spool";
        // Burying is tied to the system mailbox, so the spool file has to be known as that before
        // it is opened.
        init_state().mailbox_path = spool;
    }
    void TearDown() override {
        // Without this the next test would start with a tomb in a directory of the previous one,
        // or with its hook still in place.
        mfldr_SetTomb({});
        tomb_test_hooks().at_step = nullptr;
    }
    // quit as the command runs it, up to the end of the program.
    void quit() {
        bool ended = false;
        try {
            (void)cmd_line("quit", nullptr);
        } catch (const ov_exit_request&) {
            // The end of the program arrives as an exception here, so the test process survives
            // and can look at the tomb that quit left.
            ended = true;
        }
        EXPECT_TRUE(ended);
    }
    // Opens the system mailbox of `count` messages and deletes `deleted`.
    msg_folder& spool_with_deleted(int count, const std::vector<int>& deleted) {
        (void)dir.write("spool", spool_text(count));
        // Opened for writing, since the update has to write the mailbox back.
        msg_folder* f = open_folder_path(spool, false, nullptr);
        EXPECT_NE(f, nullptr);
        // The bits are set directly instead of by a delete command, so the folder's own mark,
        // MF_NEEDS_UPDATE, has to be set by hand as well.
        for (int i : deleted) f->mf_msgs[static_cast<std::size_t>(i)].m_flags |= DELETED | UPDATE;
        f->mf_flags |= MF_NEEDS_UPDATE;
        return *f;
    }
    GuiFake gui;
    ScratchDir dir;
    std::string tomb, spool;
};

// Each write-back of the system mailbox buries its deleted messages: a line
// "<seconds> <key digest>" each, the digests being the oracle's.  Without
// an afterlife nothing is buried.
struct BuryCase {
    // Unset and "0" are separate cases with the same result: neither buries anything.
    const char* afterlife;  // null: unset
    std::size_t lines;
};

class TombBury : public Tomb, public testing::WithParamInterface<BuryCase> {};

TEST_P(TombBury, UpdateAfterDeletingTwoAddsTwoLines) {
    if (find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
    const BuryCase c = GetParam();
    // The oracle reads a copy with the same text, because the update rewrites the spool. keys[i]
    // belongs to message i.
    const std::vector<std::string> keys = oracle_keys(dir.write("copy", spool_text(5)));
    ASSERT_EQ(keys.size(), 5u);
    if (c.afterlife) {
        ASSERT_EQ(set_var("afterlife", "=", c.afterlife), 0);
    } else {
        (void)unset_var(OptionListId::set_options, "afterlife");
    }
    (void)spool_with_deleted(5, {1, 3});
    // Taken before and after the update, so the burial time is checked as a range and a tick of
    // the clock in between does no harm.
    const std::time_t before = std::time(nullptr);
    MailValue<FolderUpdate> r = update_folder(nullptr, false);
    ASSERT_TRUE(r.ok()) << r.result().text();
    const std::time_t after = std::time(nullptr);
    const std::vector<std::string> lines = lines_of(ScratchDir::read(tomb));
    ASSERT_EQ(lines.size(), c.lines);
    // Eight groups of four lower-case hex digits, 39 characters with the spaces. The second
    // capture is the whole digest.
    const std::regex form("([0-9]+) ([0-9a-f]{4}( [0-9a-f]{4}){7})");
    // A set, so the test does not depend on the order in which the two messages were buried.
    std::set<std::string> got;
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, form)) << line;
        const std::int64_t t = std::stoll(m[1]);
        EXPECT_GE(t, before);
        EXPECT_LE(t, after);
        got.insert(m[2]);
    }
    if (c.lines == 2) {
        EXPECT_EQ(got, (std::set<std::string>{keys[1], keys[3]}));
        // Buried in this run: known without the file.
        ASSERT_EQ(unlink(tomb.c_str()), 0);
        // The file is gone by now, so the answer comes from the table in memory. Message 0 was not
        // deleted and must not be in it.
        EXPECT_TRUE(ghostp(text_to_digest(keys[1])));
        EXPECT_FALSE(ghostp(text_to_digest(keys[0])));
    } else {
        // Quitting then leaves an empty tomb: everything has expired.
        (void)dir.write("tomb", line_of(std::time(nullptr), 1) + "\n");
        // With no afterlife even the ghost stamped this very second is too old to keep.
        quit();
        EXPECT_EQ(ScratchDir::read(tomb), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Afterlife, TombBury,
                         testing::Values(BuryCase{"7", 2}, BuryCase{"0", 0}, BuryCase{nullptr, 0}),
                         [](const testing::TestParamInfo<BuryCase>& i) {
                             // Test names may hold just letters, digits and underscores and must
                             // differ, hence "days7", "days0" and "unset".
                             return std::string(i.param.afterlife ? std::string("days") + i.param.afterlife : "unset");
                         });

// A back-dated tomb with a damaged line: quit with afterlife 7 keeps exactly
// the ghosts younger than 7 days, those after the damaged line included, a
// ghost dated in the future (0 days old) too, each digest once with its
// newest time.
TEST_F(Tomb, QuitKeepsTheGhostsYoungerThanTheAfterlife) {
    ASSERT_EQ(set_var("afterlife", "=", "7"), 0);
    const std::int64_t now = std::time(nullptr);
    // Digest 1 stands here twice, 10 days and 2 days old, and survives through the newer line.
    // Digest 7 is 5 seconds past the limit of 7 days and goes, as do 2 and 5.
    const std::vector<std::string> fixture = {
        line_of(now - 10 * day, 1),
        line_of(now - 8 * day, 2),
        "17 0123 4567 89ab cdef fedc ba98 7654 32",  // cut short by a crash
        line_of(now - 6 * day, 3),
        "not a line of the tomb",
        line_of(now - 3600, 4),
        line_of(now - 9 * day, 5),
        line_of(now + 2 * day, 6),
        line_of(now - 2 * day, 1),  // buried again later
        line_of(now - 7 * day - 5, 7),
    };
    std::string text;
    for (const std::string& l : fixture) text += l + "\n";
    (void)dir.write("tomb", text);
    // Opens the tomb named by tombfile, so the file must have been written before this.
    sync_Initialize();
    // The lines after the damaged ones are read.
    EXPECT_TRUE(ghostp(digest_n(4)));
    // Already past the afterlife but still a ghost: reading the tomb expires nothing, quitting
    // does.
    EXPECT_TRUE(ghostp(digest_n(7)));
    EXPECT_FALSE(ghostp(digest_n(8)));
    quit();
    // The new tomb is ordered by burial time, oldest first, not by the place of the lines in the
    // old file.
    const std::vector<std::string> want = {line_of(now - 6 * day, 3), line_of(now - 2 * day, 1),
                                           line_of(now - 3600, 4), line_of(now + 2 * day, 6)};
    EXPECT_EQ(lines_of(ScratchDir::read(tomb)), want);
}

// A change of afterlife applies from then on.
TEST_F(Tomb, AfterlifeChangesTheExpiry) {
    ASSERT_EQ(set_var("afterlife", "=", "7"), 0);
    const std::int64_t now = std::time(nullptr);
    (void)dir.write("tomb", line_of(now - 3 * day, 1) + "\n" + line_of(now - 3600, 2) + "\n");
    sync_Initialize();
    // Changed after the tomb was opened, so quit must look at the variable again: the ghost of 3
    // days would stay under 7 and goes under 1.
    ASSERT_EQ(set_var("afterlife", "=", "1"), 0);
    quit();
    EXPECT_EQ(lines_of(ScratchDir::read(tomb)), std::vector<std::string>{line_of(now - 3600, 2)});
}

// Global because the hook lambda captures nothing. It is set in the forked child, so the parent's
// copy stays at -1.
int kill_at = -1;

// kill -9 at any step of the expiry leaves the old tomb or the new one,
// never a cut one; the next expiry goes through.
TEST_F(Tomb, KillDuringTheExpiryLeavesTheOldOrTheNewTomb) {
    // One fixed time for parent and child keeps the lines expected the same in both.
    const std::int64_t now = std::time(nullptr);
    const std::string old_text = line_of(now - 30 * day, 1) + "\n" + line_of(now - 20 * day, 2) + "\n" +
                                 line_of(now - 60, 3) + "\n";
    const std::string new_text = line_of(now - 60, 3) + "\n";
    for (int step : {0, 1, 2}) {
        (void)dir.write("tomb", old_text);
        // SIGKILL cannot be caught, so the expiry runs in a child. The hook is set there too and
        // leaves the parent untouched.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            kill_at = step;
            tomb_test_hooks().at_step = [](int s) {
                if (s == kill_at) raise(SIGKILL);
            };
            ghost_OpenTomb(tomb);
            ghost_Expire(7 * day, static_cast<std::time_t>(now));
            // Reached if no step raised the signal; the parent then sees a normal exit and fails
            // its check. _exit keeps the child from running the test program's own cleanup.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << step;
        // The new file takes the old one's place between steps 1 and 2: killed at 0 or 1 the old
        // text is still there, at 2 the new one.
        EXPECT_EQ(ScratchDir::read(tomb), step < 2 ? old_text : new_text) << step;
    }
    ghost_OpenTomb(tomb);
    ghost_Expire(7 * day, static_cast<std::time_t>(now));
    EXPECT_EQ(ScratchDir::read(tomb), new_text);
    // A killed expiry may leave its ".new" file behind. The next one must get past it and leave
    // none.
    EXPECT_NE(access((tomb + ".new").c_str(), F_OK), 0);
}

// Reading refuses to start while buried lines are not sealed.
TEST_F(Tomb, UnsealedTombRefusesReading) {
    ghost_OpenTomb(tomb);
    ghost_Bury(digest_n(1), 100);
    EXPECT_TRUE(ghostp(digest_n(1)));  // from the table
    for (const char* who : {"ghostp", "ghost_OpenTomb"}) {
        try {
            // Digest 2 is not in the table, so ghostp would need the file, which it may not read
            // before the seal.
            if (std::string(who) == "ghostp")
                (void)ghostp(digest_n(2));
            else
                ghost_OpenTomb(dir.path() + "/other");
            ADD_FAILURE() << who;
        } catch (const except_error& e) {
            EXPECT_EQ(e.name(), ghost_err_Unsealed);
            // The exception carries the name of the function that refused.
            EXPECT_STREQ(e.value(), who);
        }
    }
    // After sealing, the same question is answered with false instead of an exception, and the
    // buried line is in the file.
    ghost_SealTomb();
    EXPECT_FALSE(ghostp(digest_n(2)));
    EXPECT_EQ(ScratchDir::read(tomb), "100 " + digest_to_text(digest_n(1)) + "\n");
}

// A tombfile naming a directory is reported at each update and at quit,
// and nothing is buried.
TEST_F(Tomb, DirectoryTombIsReported) {
    // Needed because nothing would be buried without an afterlife, and the directory would then go
    // unnoticed.
    ASSERT_EQ(set_var("afterlife", "=", "7"), 0);
    ASSERT_EQ(set_var("tombfile", "=", dir.path()), 0);
    (void)spool_with_deleted(3, {0});
    // The update itself succeeds; a tomb that cannot be written does not stop the mailbox from
    // being written.
    ASSERT_TRUE(update_folder(nullptr, false).ok());
    const std::string warning = catalogue_text(27862, "tombfile");
    EXPECT_NE(reported(gui).find(warning), std::string::npos) << reported(gui);
    sync_Initialize();
    // Drops the warnings given so far, including any from sync_Initialize, so the one found below
    // comes from quit.
    gui.rec().boxes.clear();
    gui.rec().printed.clear();
    quit();
    EXPECT_NE(reported(gui).find(warning), std::string::npos) << reported(gui);
}

// 100,000 ghosts read from the file: each is found, others are not.
TEST_F(Tomb, HundredThousandGhosts) {
    constexpr int count = 100000;
    std::string text;
    // The longest line has 6 digits of time, a space, 39 characters of digest and a line end, 47
    // in all, so the text grows without reallocating.
    text.reserve(std::size_t{count} * 50);
    for (int i = 0; i < count; ++i) text += line_of(1000 + i, i) + "\n";
    (void)dir.write("tomb", text);
    ghost_OpenTomb(tomb);
    // Starts with the ghost on the last line and goes back in steps of 997, so the first lookups
    // are not in file order.
    for (int i = count - 1; i >= 0; i -= 997) EXPECT_TRUE(ghostp(digest_n(i))) << i;
    // Counted in one sum, so a broken lookup gives one failure instead of up to 100,000.
    int found = 0;
    for (int i = 0; i < count; ++i) found += ghostp(digest_n(i)) ? 1 : 0;
    EXPECT_EQ(found, count);
    for (int i = count; i < count + 1000; ++i) EXPECT_FALSE(ghostp(digest_n(i))) << i;
}

TEST(TombLine, OnlyWellFormedLinesAreGhosts) {
    const std::string d = "0123 4567 89ab cdef fedc ba98 7654 3210";
    struct Case {
        std::string line;
        bool good;
        std::int64_t buried;
    };
    // Accepted are a time of 0, upper-case digits and a trailing CR. Refused are a missing,
    // negative or overflowing time, a second space, a trailing space, other separators between the
    // groups, a digit too few and a letter that is not hex.
    const Case cases[] = {
        {"1700000000 " + d, true, 1700000000},
        {"0 " + d, true, 0},
        {"5 " + d + "\r", true, 5},
        {"5 0123 4567 89AB CDEF FEDC BA98 7654 3210", true, 5},
        {"", false, 0},
        {d, false, 0},
        {"5  " + d, false, 0},
        {"5 " + d.substr(0, 38), false, 0},
        {"5 " + d + " ", false, 0},
        {"5 0123456789abcdeffedcba9876543210", false, 0},
        {"5 0123-4567 89ab cdef fedc ba98 7654 3210", false, 0},
        {"5 0123 4567 89ab cdef fedc ba98 7654 321g", false, 0},
        {"-5 " + d, false, 0},
        {"99999999999999999999999 " + d, false, 0},
        {"5x " + d, false, 0},
    };
    for (const Case& c : cases) {
        std::optional<GhostRecord> g = ghost_ParseLine(c.line);
        ASSERT_EQ(g.has_value(), c.good) << c.line;
        if (!g) continue;
        EXPECT_EQ(g->buried, c.buried) << c.line;
        EXPECT_EQ(digest_to_text(g->digest), "0123 4567 89ab cdef fedc ba98 7654 3210");
        // Writing a record back gives lower-case digits and a plain line end, so the CR and the
        // capitals of the accepted variants do not survive.
        EXPECT_EQ(ghost_FormatLine(*g), std::to_string(c.buried) + " " + d + "\n");
    }
}

TEST(TombLine, AfterlifeInDays) {
    struct Case {
        const char* value;
        std::int64_t seconds;
    };
    // The number may have blanks before it and text after it: " 2 days" gives 2 * 86400 = 172800.
    // Null, empty, negative and non-numeric values all give 0, the same as no afterlife.
    for (const Case& c : {Case{nullptr, 0}, Case{"", 0}, Case{"0", 0}, Case{"7", 7 * day},
                          Case{" 2 days", 2 * day}, Case{"-3", 0}, Case{"x", 0}})
        EXPECT_EQ(afterlife_seconds(c.value), c.seconds) << (c.value ? c.value : "null");
}

}  // namespace
