// pick and search: the selections of the 50-message fixture against
// Python's and grepmail's, relative dates, refusals, and long inputs.
#include "msgs/cmds/pick.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "msgs/folder_fixture.h"
#include "msgs/mbox_fixture.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/folder/msg_list.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/cmds/status_cmds.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/var_cmds.h"

namespace {

std::string fifty_path() {
    return std::string(OV_TEST_DATA_DIR) + "/search/fifty.mbox";
}

std::vector<std::pair<std::string, std::string>> expected_picks() {
    std::ifstream in(std::string(OV_TEST_DATA_DIR) + "/search/fifty.expected");
    std::vector<std::pair<std::string, std::string>> out;
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && line.starts_with("pick"))
            out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return out;
}

class ZoneUtc {
public:
    ZoneUtc() {
        if (const char* tz = std::getenv("TZ")) old_ = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~ZoneUtc() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

class Pick : public ::testing::Test {
protected:
    void SetUp() override {
        register_msg_list_commands();
        register_variable_commands();
        register_status_commands();
        register_pick_commands();
        msgs_install();
    }

    // Runs `line` over the open folder and returns the members of its set.
    std::string picked(const std::string& line, int* status = nullptr) {
        msg_group g;
        EXPECT_TRUE(msg_group_init(g, current_folder().mf_group.msg_cnt));
        const int r = cmd_line(line, &g);
        if (status) *status = r;
        return members(g, current_folder().mf_group.msg_cnt);
    }

    MboxTest box;
    ZoneUtc utc;
};

TEST_F(Pick, FixtureSelectionsAgreeWithPython) {
    ASSERT_NE(open_folder_path(fifty_path(), true, nullptr), nullptr);
    const auto cases = expected_picks();
    ASSERT_GE(cases.size(), 20u);
    for (const auto& [line, want] : cases) {
        int status = 1;
        EXPECT_EQ(picked(line, &status), want) << line;
        EXPECT_EQ(status, 0) << line;
    }
}

// The subjects the load kept answer a subject search: it reads no file
// (here a folder whose file can no longer be read) and finds what the
// search over the file finds.
TEST_F(Pick, SubjectSearchesReadNoFile) {
    msg_folder* f = open_folder_path(fifty_path(), true, nullptr);
    ASSERT_NE(f, nullptr);
    const int fd = f->mf_fd;
    f->mf_fd = ::open("/", O_RDONLY | O_DIRECTORY);  // reads fail with EISDIR
    ASSERT_GE(f->mf_fd, 0);
    for (const auto& [line, want] : expected_picks()) {
        if (!line.starts_with("pick -s") && !line.starts_with("pick -n -s") &&
            !line.starts_with("pick -x -s") && !line.starts_with("pick -i -s"))
            continue;
        EXPECT_EQ(picked(line), want) << line;
    }
    close(f->mf_fd);
    f->mf_fd = fd;
}

TEST_F(Pick, SearchIsPickAndAPipedSetNarrowsIt) {
    ASSERT_NE(open_folder_path(fifty_path(), true, nullptr), nullptr);
    EXPECT_EQ(picked("search -s meeting"), picked("pick -s meeting"));
    // Only the messages piped in are searched; -r names them instead.
    EXPECT_EQ(picked("pick -s meeting | pick -i urgent"), "2 16 36");
    EXPECT_EQ(picked("pick -r 1-20 -i urgent"), "2 4 12 13 14 16 19 20");
    EXPECT_EQ(picked("pick -r1-20 -x -i urgent"), "1 3 5 6 7 8 9 10 11 15 17 18");
    // Counts without a pattern take the input in order.
    EXPECT_EQ(picked("pick +3"), "1 2 3");
    EXPECT_EQ(picked("pick -2"), "49 50");
    // A priority asked for tests priorities only, whatever the pattern.
    EXPECT_EQ(picked("pick -p A nothing-matches-this"), "5 18 30");
    // -e takes a pattern that looks like an option.
    EXPECT_EQ(picked("pick -e -x"), "");
}

// The Message-Ids of the messages grepmail prints for `args`, as numbers.
std::optional<std::string> grepmail_numbers(const std::vector<std::string>& args) {
    const std::string tool = find_tool("grepmail");
    if (tool.empty()) return std::nullopt;
    std::vector<std::string> argv{tool};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(fifty_path());
    const ToolRun run = run_tool(argv, "");
    std::vector<int> numbers;
    size_t at = 0;
    while ((at = run.output.find("\nMessage-ID: <m", at)) != std::string::npos) {
        at += 15;
        numbers.push_back(std::stoi(run.output.substr(at, 2)) + 1);
    }
    std::sort(numbers.begin(), numbers.end());
    std::string out;
    for (int n : numbers) out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

TEST_F(Pick, BodySearchesAgreeWithGrepmail) {
    if (find_tool("grepmail").empty()) GTEST_SKIP() << "grepmail is not installed";
    ASSERT_NE(open_folder_path(fifty_path(), true, nullptr), nullptr);
    struct Case {
        const char* line;
        std::vector<std::string> grepmail;
    };
    const Case cases[] = {
        {"pick -B -i urgent", {"-b", "-i", "urgent"}},
        {"pick -B urgent", {"-b", "urgent"}},
        {"pick -B -i budget", {"-b", "-i", "budget"}},
        {"pick -B please$", {"-b", "please$"}},
        {"pick -B ^Re: your", {"-b", "^Re: your"}},
        {"pick -B -x -i urgent", {"-b", "-v", "-i", "urgent"}},
        {"pick -B x\\+ urgent", {"-b", "x+ urgent"}},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> want = grepmail_numbers(c.grepmail);
        ASSERT_TRUE(want);
        EXPECT_FALSE(want->empty()) << c.line;
        EXPECT_EQ(picked(c.line), *want) << c.line;
    }
}

// A mailbox of messages dated `days` days before now, at the time of day
// it is now.
std::string dated_box(const std::vector<int>& days) {
    std::string out;
    const std::time_t now = std::time(nullptr);
    for (int d : days) {
        const std::time_t t = now - static_cast<std::time_t>(d) * 86400;
        char date[64];
        struct tm tm {};
        gmtime_r(&t, &tm);
        std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
        out += mbox_sep() + "Subject: " + std::to_string(d) + " days ago\nDate: " + date +
               "\n\nbody\n";
    }
    return out;
}

TEST_F(Pick, RelativeDates) {
    ASSERT_NE(box.open(dated_box({30, 15, 14, 13, 1, 0})), nullptr);
    struct Case {
        const char* line;
        const char* want;
    };
    const Case cases[] = {
        {"pick -a 2w", "3"},
        {"pick -ago 2w", "3"},
        {"pick -a 14 days", "3"},
        {"pick -a +2w", "3 4 5 6"},
        {"pick -a -2w", "1 2 3"},
        {"pick -a 1 week, 7 days", "3"},
        {"pick -a 1d", "5"},
        {"pick -a 0d", "6"},
        {"pick -x -a 2w", "1 2 4 5 6"},
        {"pick -a 13d -a 15d", "2 3 4"},
    };
    for (const Case& c : cases) EXPECT_EQ(picked(c.line), c.want) << c.line;
}

TEST_F(Pick, RefusalsReportAndClearTheSet) {
    ASSERT_NE(open_folder_path(fifty_path(), true, nullptr), nullptr);
    struct Case {
        const char* line;
        std::string report;
    };
    const Case cases[] = {
        {"pick +0 urgent", catalogue_text(24224, "0")},
        {"pick -x2 urgent", catalogue_text(27360, "pick", "-x2")},
        {"pick +3x urgent", catalogue_text(24224, "3x")},
        {"pick -e", catalogue_text(24225)},
        {"pick -d", catalogue_text(24227)},
        {"pick -b 1/1/96", catalogue_text(24228)},
        {"pick -d 1/1/96 -d 2/1/96 -d 3/1/96", catalogue_text(24226)},
        {"pick -p", catalogue_text(24231)},
        {"pick -p nosuchname", catalogue_text(24232, "nosuchname")},
        {"pick -q urgent", catalogue_text(27360, "pick", "-q")},
        {"pick -x +3 report", catalogue_text(24234)},
        {"pick", catalogue_text(24235)},
        {"pick -s", catalogue_text(24235)},
        {"pick -a 3 fortnights", catalogue_text(24250, "fortnights")},
        {"pick -d 13/1/95", catalogue_text(24256, "13")},
        {"pick -d 12/32/95", catalogue_text(24257, "32")},
        {"pick -d today", catalogue_text(24255, "today")},
        {"pick \\(unclosed", catalogue_text(24238, "\\(unclosed", catalogue_text(14515).c_str())},
    };
    for (const Case& c : cases) {
        box.gui().rec().boxes.clear();
        box.gui().rec().printed.clear();
        int status = 0;
        EXPECT_EQ(picked(c.line, &status), "") << c.line;
        EXPECT_EQ(status, -1) << c.line;
        EXPECT_NE(reported(box.gui()).find(c.report), std::string::npos)
            << c.line << ": " << reported(box.gui());
    }
    // An empty folder has nothing to search.
    ASSERT_NE(box.open("", "empty"), nullptr);
    int status = 0;
    (void)picked("pick x", &status);
    EXPECT_EQ(status, -1);
    EXPECT_NE(reported(box.gui()).find(catalogue_text(24223)), std::string::npos);
}

TEST_F(Pick, DatesCompareAsNumbers) {
    // Seconds of 6, 9 and 10 digits: as text "1000000000" would sort
    // before "819...".
    const std::string text = mbox_sep() + "Date: Mon, 5 Jan 1970 12:00:00 +0000\n\nx\n" +
                             mbox_sep() + "Date: Mon, 25 Dec 1995 12:00:00 +0000\n\nx\n" +
                             mbox_sep() + "Date: Sun, 9 Sep 2001 01:46:40 +0000\n\nx\n";
    ASSERT_NE(box.open(text), nullptr);
    EXPECT_EQ(picked("pick -d -12/25/95"), "1 2");
    EXPECT_EQ(picked("pick -d +12/25/95"), "2 3");
    EXPECT_EQ(picked("pick -b 1/1/70 12/31/2001"), "1 2 3");
    EXPECT_EQ(picked("pick -d 9/9/01"), "3");
    EXPECT_EQ(picked("pick -d 1/5/1970"), "1");
}

// A word searched for in any case is found in every case of its letters and
// at every place against the sixteen or thirty-two bytes looked at together: at the
// start and the end of a message's text, across a line end of the text
// never, and not past a message's end into the next.
TEST_F(Pick, FoldedWordsAreFoundAtEveryPlace) {
    std::string text;
    std::string want;
    int number = 0;
    for (size_t at = 0; at < 72; ++at) {
        for (const char* word : {"Needle", "nEEDLE", "needle"}) {
            text += mbox_sep() + "Subject: s\n\n" + std::string(at, 'x') + word + "\n";
            want += (want.empty() ? "" : " ") + std::to_string(++number);
        }
    }
    text += mbox_sep() + "Subject: s\n\nneed\nle\n";         // cut by a line end
    text += mbox_sep() + "Subject: s\n\nxx need";               // cut by the next message
    text += "\n" + mbox_sep() + "Subject: s\n\nle NEEDL\n";
    text += mbox_sep() + "Subject: s\n\n" + std::string(31, 'n') + "NEEDLe";  // at the end, no line end
    ASSERT_NE(box.open(text), nullptr);
    EXPECT_EQ(picked("pick -i needle"), want + " " + std::to_string(number + 4));
    std::string all = want;
    for (int k = 1; k <= 4; ++k) all += " " + std::to_string(number + k);
    EXPECT_EQ(picked("pick -i -B ne"), all);
    // A set: the same answers from the search of folded lines.
    EXPECT_EQ(picked("pick -i [n]eedle"), want + " " + std::to_string(number + 4));
}

TEST_F(Pick, LongLinesAndManyMessagesAreSearchedWhole) {
    // One line of 4 MB, the word at its end; a body of 200,000 short lines.
    std::string text = mbox_sep() + "Subject: long\n\n" + std::string(4 << 20, 'x') + " needle\n";
    text += mbox_sep() + "Subject: many\n\n";
    for (int i = 0; i < 200000; ++i) text += "line of a long body\n";
    text += "needle at the end\n";
    text += mbox_sep() + "Subject: none\n\nnothing here\n";
    ASSERT_NE(box.open(text), nullptr);
    EXPECT_EQ(picked("pick needle"), "1 2");
    EXPECT_EQ(picked("pick -i NEEDLE$"), "1");
    EXPECT_EQ(picked("pick -n ^needle"), "2");
    EXPECT_EQ(picked("pick -B [n]eedle"), "1 2");
    // A pattern that backtracks without end is an error, not "no match".
    ASSERT_NE(box.open(mbox_sep() + "\n" + std::string(30, 'x') + "\n", "box2"), nullptr);
    int status = 0;
    EXPECT_EQ(picked("pick \\(x*\\)*y", &status), "");
    EXPECT_EQ(status, -1);
}

}  // namespace
