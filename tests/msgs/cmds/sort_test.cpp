// The sort command: the orders of the 50-message fixture against Python's,
// the keys over fabricated records, refusals, runs, and a stop in the middle
// of a sort of 100,000 messages.
#include "msgs/cmds/sort.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "msgs/folder_fixture.h"
#include "msgs/mbox_fixture.h"
#include "msgs/folder/dates.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/msg_list.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/cmds/status_cmds.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/var_cmds.h"

namespace {

// The lines of fifty.expected whose case begins with `prefix`: case, numbers.
std::vector<std::pair<std::string, std::string>> expected_cases(const std::string& prefix) {
    std::ifstream in(std::string(OV_TEST_DATA_DIR) + "/search/fifty.expected");
    std::vector<std::pair<std::string, std::string>> out;
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && line.starts_with(prefix))
            out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return out;
}

// Sets TZ for one test and puts the old value back afterwards.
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

class Sort : public ::testing::Test {
protected:
    void SetUp() override {
        register_msg_list_commands();
        register_variable_commands();
        register_status_commands();
        register_sort_commands();
        msgs_install();
    }

    // Opens the fixture; remembers each message's number by its offset.
    msg_folder& open_fifty() {
        // A copy of its own each time: the folder opened before stays open.
        const std::string text =
            ScratchDir::read(std::string(OV_TEST_DATA_DIR) + "/search/fifty.mbox");
        msg_folder* f =
            open_folder_path(dir_.write("fifty" + std::to_string(++opened_), text), true, nullptr);
        EXPECT_NE(f, nullptr);
        number_of_.clear();
        for (int i = 0; i < f->mf_group.msg_cnt; ++i)
            number_of_[f->mf_msgs[static_cast<size_t>(i)].m_offset] = i + 1;
        return *f;
    }

    // The messages' first numbers, in the folder's order.
    std::string order(const msg_folder& f) {
        std::string out;
        for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
            if (!out.empty()) out += ' ';
            out += std::to_string(number_of_[f.mf_msgs[static_cast<size_t>(i)].m_offset]);
        }
        return out;
    }

    std::map<int64_t, int> number_of_;
    ScratchDir dir_;
    int opened_ = 0;
    GuiFake gui;
    ZoneUtc utc;
};

TEST_F(Sort, FixtureOrdersAgreeWithPython) {
    const auto cases = expected_cases("sort");
    ASSERT_EQ(cases.size(), 4u);
    for (const auto& [line, want] : cases) {
        msg_folder& f = open_fifty();
        f.mf_group.mg_current = 9;
        const int64_t current = f.mf_msgs[9].m_offset;
        msg_group g;
        ASSERT_TRUE(msg_group_init(g, 50));
        EXPECT_EQ(cmd_line(line, &g), 0) << line;
        EXPECT_EQ(order(f), want) << line;
        EXPECT_EQ(f.mf_msgs[static_cast<size_t>(f.mf_group.mg_current)].m_offset, current) << line;
        EXPECT_TRUE(f.mf_flags & MF_NEEDS_UPDATE) << line;
        EXPECT_EQ(msg_group_count(g), 50) << line;
    }
}

// The keys the load kept (subjects, the ids each message refers to) sort
// by subject and by threads without reading the file (here one that can no
// longer be read), in the orders the file gives.
TEST_F(Sort, KeptKeysSortWithoutTheFile) {
    // Four lines, two folders each: the nine slots of the table hold them.
    for (const char* line : {"sort -td", "sort s", "sort is", "sort R"}) {
        SCOPED_TRACE(line);
        msg_folder& plain = open_fifty();
        for (int i = 0; i < plain.mf_group.msg_cnt; ++i) {
            msg_rec& m = plain.mf_msgs[static_cast<size_t>(i)];
            m.m_subject.reset();
            m.m_refs.kept = false;
        }
        ASSERT_EQ(cmd_line(line, nullptr), 0);
        const std::string want = order(plain);
        msg_folder& f = open_fifty();
        const int fd = f.mf_fd;
        f.mf_fd = ::open("/", O_RDONLY | O_DIRECTORY);  // reads fail with EISDIR
        ASSERT_GE(f.mf_fd, 0);
        ASSERT_EQ(cmd_line(line, nullptr), 0);
        EXPECT_EQ(order(f), want);
        close(f.mf_fd);
        f.mf_fd = fd;
    }
}

TEST_F(Sort, ThreadDatesVariableThreadsAsTDoes) {
    const auto cases = expected_cases("sort -td");
    ASSERT_EQ(cases.size(), 1u);
    msg_folder& f = open_fifty();
    ASSERT_EQ(cmd_line("set thread_dates; sort d", nullptr), 0);
    EXPECT_EQ(order(f), cases[0].second);
    // Unthreaded again: the plain date order.
    ASSERT_EQ(cmd_line("unset thread_dates; sort d", nullptr), 0);
    EXPECT_EQ(order(f), expected_cases("sort -d")[0].second);
}

TEST_F(Sort, KeysOverFabricatedRecords) {
    struct Rec {
        uint32_t flags;
        uint32_t pri;
        int64_t size;
        int64_t date;
    };
    // Sizes that differ by more than 32767 bytes, dates of 6 to 10 digits.
    const Rec recs[] = {
        {UNREAD, 0, 70000, 1000000000},         // 1
        {UNREAD | DELETED, 0, 10, 345600},      // 2
        {OLD, 2, 40000, 819000000},             // 3
        {UNREAD | PRESERVED, 0, 5, 819000001},  // 4
        {OLD | REPLIED, 1, 100, 819000002},     // 5
        {UNREAD, 4, 2, 819000003},              // 6
    };
    struct Case {
        const char* line;
        const char* order;
    };
    const Case cases[] = {
        {"sort", "4 1 6 5 3 2"},  // unread ones first, preserved among them first
        {"sort -", "2 3 5 1 6 4"},   {"sort r S", "2 3 5 1 6 4"},   {"sort l", "6 4 2 5 3 1"},
        {"sort -l", "6 4 2 5 3 1"},  {"sort r l", "1 3 5 2 4 6"},   {"sort d", "2 3 4 5 6 1"},
        {"sort r d", "1 6 5 4 3 2"}, {"sort p", "5 3 6 1 2 4"},  // the lowest bit one has and the
                                                                 // other lacks first
        {"sort p l", "5 3 6 4 2 1"}, {"sort d d d", "2 3 4 5 6 1"},
    };
    for (const Case& c : cases) {
        for (msg_folder* old : folder_state().open_folders)
            if (old && old != &folder_state().spool_folder) old->mf_flags &= ~MF_IN_USE;
        msg_folder& f = fake_folder(6, 1);
        for (size_t i = 0; i < 6; ++i) {
            msg_rec& m = f.mf_msgs[i];
            m.m_flags = recs[i].flags;
            m.m_pri = recs[i].pri;
            m.m_size = recs[i].size;
            m.m_date_sent = std::to_string(recs[i].date) + "Mon+0000";
        }
        number_of_.clear();
        for (int i = 0; i < 6; ++i) number_of_[f.mf_msgs[static_cast<size_t>(i)].m_offset] = i + 1;
        EXPECT_EQ(cmd_line(c.line, nullptr), 0) << c.line;
        EXPECT_EQ(order(f), c.order) << c.line;
        // Message 1 was current and still is.
        EXPECT_EQ(number_of_[f.mf_msgs[static_cast<size_t>(f.mf_group.mg_current)].m_offset], 1)
            << c.line;
    }
}

TEST_F(Sort, RefusalsLeaveTheOrder) {
    struct Case {
        const char* line;
        std::string report;
    };
    const Case cases[] = {
        {"sort x", catalogue_text(24290, 'x')},
        {"sort d 2,4", catalogue_text(24292, 4)},
        {"sort -5", catalogue_text(24290, '5')},
        {"set warning; sort d 3", catalogue_text(24293)},
    };
    for (const Case& c : cases) {
        msg_folder& f = open_fifty();
        const std::string before = order(f);
        gui.rec().boxes.clear();
        gui.rec().printed.clear();
        msg_group g;
        ASSERT_TRUE(msg_group_init(g, 50));
        EXPECT_EQ(cmd_line(c.line, &g), -1) << c.line;
        EXPECT_EQ(order(f), before) << c.line;
        EXPECT_NE(reported(gui).find(c.report), std::string::npos)
            << c.line << ": " << reported(gui);
        EXPECT_FALSE(f.mf_flags & MF_NEEDS_UPDATE) << c.line;
    }
    // A locked folder and suspended refreshing refuse without a word.
    msg_folder& f = open_fifty();
    const std::string before = order(f);
    f.mf_flags |= MF_LOCKED;
    EXPECT_EQ(cmd_line("sort d", nullptr), -1);
    f.mf_flags &= ~MF_LOCKED;
    ov_engine().engine_flags |= EF_NO_REFRESH;
    EXPECT_EQ(cmd_line("sort d", nullptr), -1);
    ov_engine().engine_flags &= ~EF_NO_REFRESH;
    EXPECT_EQ(order(f), before);
}

TEST_F(Sort, ARunSortsOnlyItsMessages) {
    msg_folder& f = open_fifty();
    const std::string before = order(f);
    msg_group g;
    ASSERT_TRUE(msg_group_init(g, 50));
    ASSERT_EQ(cmd_line("sort -d 11-20", &g), 0);
    EXPECT_EQ(members(g), "11 12 13 14 15 16 17 18 19 20");
    std::istringstream was(before), now(order(f));
    std::vector<int> a, b;
    for (int n; was >> n;) a.push_back(n);
    for (int n; now >> n;) b.push_back(n);
    ASSERT_EQ(b.size(), 50u);
    for (size_t i = 0; i < 50; ++i)
        if (i < 10 || i >= 20) {
            EXPECT_EQ(a[i], b[i]) << i;
        }
    for (size_t i = 11; i < 20; ++i) {
        const msg_rec& x = f.mf_msgs[i - 1];
        const msg_rec& y = f.mf_msgs[i];
        EXPECT_LE(packed_date_seconds(x.m_date_sent), packed_date_seconds(y.m_date_sent)) << i;
    }
}

// 100,000 fabricated messages of random sizes and dates.
msg_folder& big_folder(std::vector<int64_t>& offsets) {
    msg_folder& f = fake_folder(100000, 1);
    std::mt19937 rnd(15);
    for (size_t i = 0; i < 100000; ++i) {
        msg_rec& m = f.mf_msgs[i];
        m.m_size = static_cast<int64_t>(rnd() % 5000);
        m.m_date_sent = std::to_string(800000000 + rnd() % 100000) + "Mon+0000";
    }
    offsets.clear();
    for (size_t i = 0; i < 100000; ++i) offsets.push_back(f.mf_msgs[i].m_offset);
    return f;
}

TEST_F(Sort, StopInTheMiddleOfABigSortKeepsTheOldOrder) {
    std::vector<int64_t> offsets;
    msg_folder& f = big_folder(offsets);
    int polls = 0;
    sort_state().poll_hook = [&polls]() {
        if (++polls == 5000) ov_engine().engine_flags |= EF_STOP;
    };
    EXPECT_EQ(cmd_line("sort l d", nullptr), -1);
    EXPECT_GE(polls, 5000);
    EXPECT_LT(sort_state().comparisons, 1000000);  // it stopped where it was asked to
    for (size_t i = 0; i < 100000; ++i) ASSERT_EQ(f.mf_msgs[i].m_offset, offsets[i]) << i;
    EXPECT_FALSE(f.mf_flags & MF_NEEDS_UPDATE);
    EXPECT_NE(reported(gui).find(catalogue_text(24296)), std::string::npos);

    // Unstopped, the same sort gives every message once, in order.
    sort_state().poll_hook = nullptr;
    ASSERT_EQ(cmd_line("sort l d", nullptr), 0);
    std::vector<int64_t> after;
    for (size_t i = 0; i < 100000; ++i) after.push_back(f.mf_msgs[i].m_offset);
    for (size_t i = 1; i < 100000; ++i) {
        const msg_rec& x = f.mf_msgs[i - 1];
        const msg_rec& y = f.mf_msgs[i];
        ASSERT_TRUE(x.m_size < y.m_size ||
                    (x.m_size == y.m_size &&
                     packed_date_seconds(x.m_date_sent) <= packed_date_seconds(y.m_date_sent)))
            << i;
    }
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, offsets);
}

}  // namespace

namespace {

TEST_F(Sort, StringKeysUseCachedSortStringsAndFormats) {
    MboxTest box;
    // The third message carries its own subject sort string.
    const std::string text =
        mbox_of({"From: carol@example.org\nSubject: Re: beta",
                 "From: alice@example.org\nSubject: (Fwd) Gamma",
                 "From: bob@example.org\nSubject: alpha\nX-Ov-Subject-Sort-String: zzz"});
    struct Case {
        const char* line;
        const char* order;
    };
    const Case cases[] = {
        {"sort s", "2 1 3"},   // "Gamma" < "beta" < "zzz" byte for byte
        {"sort is", "1 2 3"},  // beta, gamma, zzz
        {"sort R", "2 1 3"},   // "(Fwd) Gamma" < "Re: beta" < "alpha"
        {"sort a", "2 3 1"},
        {"sort r a", "1 3 2"},
        {"set author_fmt=%s; sort a", "2 1 3"},
        {"set sort_fmt=%a; sort h", "2 3 1"},
    };
    int k = 0;
    for (const Case& c : cases) {
        msg_folder* f = box.open(text, "box" + std::to_string(++k));
        ASSERT_NE(f, nullptr);
        number_of_.clear();
        for (int i = 0; i < 3; ++i) number_of_[f->mf_msgs[static_cast<size_t>(i)].m_offset] = i + 1;
        EXPECT_EQ(cmd_line(c.line, nullptr), 0) << c.line;
        EXPECT_EQ(order(*f), c.order) << c.line;
        (void)cmd_line("unset author_fmt sort_fmt", nullptr);
    }
    // The strings stay with the messages for the next sort.
    msg_folder& f = current_folder();
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(mcache_peek(f.mf_msgs[static_cast<size_t>(i)], "x-ov-header-sort-string"),
                  nullptr);
}

}  // namespace
