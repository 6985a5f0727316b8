#include "msgs/folder/folder_write.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/mbox_lock.h"
#include "shell/init.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "msgs/folder_fixture.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

using namespace std::chrono_literals;

const std::string peer_script = std::string(OV_TEST_DATA_DIR) + "/writeback/mbox_peer.py";

// Message i of the test folders: a separator, headers (a Status header on
// every third), and a body with an escaped separator-like line.
std::string message(int i, const std::string& extra_body = "") {
    std::string m = "From sender" + std::to_string(i) + "@example.com Mon Jan  1 09:00:00 2024\n";
    m += "From: person" + std::to_string(i) + "@example.com\n";
    m += "To: me@example.com\n";
    m += "Subject: message " + std::to_string(i) + "\n";
    m += "Date: Mon, 01 Jan 2024 10:00:00 +0000\n";
    m += "Message-Id: <" + std::to_string(i) + "@test>\n";
    if (i % 3 == 0) m += "Status: RO\n";
    else if (i % 5 == 0) m += "Status: O\n";
    m += "\nBody of message " + std::to_string(i) + ".\n>From the escaped line\n" + extra_body + "\n";
    return m;
}

std::string mbox_of(int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) out += message(i);
    return out;
}

std::vector<std::string> peer(const std::vector<std::string>& args) {
    std::vector<std::string> argv{find_tool("python3"), peer_script};
    argv.insert(argv.end(), args.begin(), args.end());
    const ToolRun run = run_tool(argv, "");
    EXPECT_EQ(run.status, 0) << "mbox_peer.py " << args[0];
    std::vector<std::string> lines;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void mark_deleted(msg_folder& f, int i) {
    f.mf_msgs[static_cast<size_t>(i)].m_flags |= DELETED | UPDATE;
    f.mf_flags |= MF_NEEDS_UPDATE;
}

void mark_read(msg_folder& f, int i) {
    msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
    m.m_flags = (m.m_flags & ~UNREAD) | UPDATE;
    f.mf_flags |= MF_NEEDS_UPDATE;
}

std::string field(const std::string& line, int n) {
    std::istringstream in(line);
    std::string w;
    for (int i = 0; i <= n; ++i) in >> w;
    return w;
}

class WriteBack : public testing::Test {
protected:
    void SetUp() override {
        if (find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
    }
    msg_folder& open(const std::string& path) {
        msg_folder* f = open_folder_path(path, false, nullptr);
        EXPECT_NE(f, nullptr);
        return f ? *f : current_folder();
    }
    GuiFake gui;
    ScratchDir dir;
};

// Deleting one message and reading another: Python reads every other
// message with its bytes as before, and the new Status lines.
TEST_F(WriteBack, RoundTripKeepsEveryOtherByte) {
    const std::string box = dir.write("box", mbox_of(1, 6));
    chmod(box.c_str(), 0640);
    const std::vector<std::string> before = peer({"list", box});
    ASSERT_EQ(before.size(), 6u);
    msg_folder& f = open(box);
    ASSERT_EQ(f.mf_group.msg_cnt, 6);
    mark_deleted(f, 1);
    mark_read(f, 3);
    mark_read(f, 4);
    EXPECT_EQ(update_folder(nullptr, false), UPDATE_WRITTEN);

    const std::vector<std::string> after = peer({"list", box});
    ASSERT_EQ(after.size(), 5u);
    // Message-Id, Status, digest of everything but the Status line.
    const std::vector<std::pair<int, std::string>> expect = {
        {0, "-"}, {2, "RO"}, {3, "OR"}, {4, "OR"}, {5, "RO"}};
    for (size_t k = 0; k < expect.size(); ++k) {
        SCOPED_TRACE(after[k]);
        const std::string& was = before[static_cast<size_t>(expect[k].first)];
        EXPECT_EQ(field(after[k], 0), field(was, 0));
        EXPECT_EQ(field(after[k], 1), expect[k].second);
        EXPECT_EQ(field(after[k], 2), field(was, 2));
    }
    struct stat st {};
    ASSERT_EQ(stat(box.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The file is exactly as long as what was written, and its time lies
    // two seconds back.
    EXPECT_EQ(f.mf_stamp.size, st.st_size);
    EXPECT_LE(st.st_mtime, time(nullptr) - 1);
    EXPECT_FALSE(f.mf_flags & MF_NEEDS_UPDATE);
    EXPECT_NE(reported(gui).find(catalogue_text(24195, 5)), std::string::npos) << reported(gui);
    // No file of ours is left beside the folder.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
    EXPECT_EQ(left, (std::vector<std::string>{"box"}));

    // A second write-back keeps what the first one wrote.
    mark_deleted(f, 0);
    EXPECT_EQ(update_folder(nullptr, false), UPDATE_WRITTEN);
    const std::vector<std::string> again = peer({"list", box});
    ASSERT_EQ(again.size(), 4u);
    for (size_t k = 0; k < again.size(); ++k) EXPECT_EQ(again[k], after[k + 1]);
}

// A folder that needs nothing is not written at all.
TEST_F(WriteBack, NothingToWriteLeavesTheFile) {
    const std::string box = dir.write("box", mbox_of(1, 3));
    msg_folder& f = open(box);
    struct stat before {};
    ASSERT_EQ(stat(box.c_str(), &before), 0);
    EXPECT_EQ(update_folder(nullptr, false), UPDATE_WRITTEN);
    struct stat after {};
    ASSERT_EQ(stat(box.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    (void)f;
}

// Deleting every message removes the folder file, unless save_empty.
TEST_F(WriteBack, EmptyFolderIsRemovedUnlessSaveEmpty) {
    for (bool save_empty : {false, true}) {
        SCOPED_TRACE(save_empty ? "save_empty" : "plain");
        const std::string box = dir.write(save_empty ? "kept" : "gone", mbox_of(1, 2));
        if (save_empty) {
            ASSERT_EQ(set_var("save_empty"), 0);
        }
        msg_folder& f = open(box);
        mark_deleted(f, 0);
        mark_deleted(f, 1);
        const int r = update_folder(nullptr, false);
        struct stat st {};
        if (save_empty) {
            EXPECT_EQ(r, UPDATE_WRITTEN);
            ASSERT_EQ(stat(box.c_str(), &st), 0);
            EXPECT_EQ(st.st_size, 0);
        } else {
            EXPECT_EQ(r, UPDATE_REMOVED);
            EXPECT_NE(stat(box.c_str(), &st), 0);
        }
    }
}

// The system mailbox: a read message moves to the mbox file, saved ones
// leave, preserved and unread ones stay; with hold nothing moves.
void update_spool(GuiFake& gui, const ScratchDir& dir, bool hold) {
    const std::string spool = dir.write("spool", mbox_of(1, 4));
    const std::string mbox = dir.path() + "/mbox";
    init_state().mailbox_path = spool;
    ASSERT_EQ(set_var("mbox", "=", mbox), 0);
    if (hold) {
        ASSERT_EQ(set_var("hold"), 0);
    }
    msg_folder* f = open_folder_path(spool, false, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f, &folder_state().spool_folder);
    mark_read(*f, 0);                        // moves
    mark_read(*f, 1);
    f->mf_msgs[1].m_flags |= PRESERVED;       // stays
    f->mf_msgs[2].m_flags |= SAVED | UPDATE;  // leaves
    EXPECT_EQ(update_folder(nullptr, false), UPDATE_WRITTEN);
    const std::vector<std::string> left = peer({"count", spool});
    if (hold) {
        EXPECT_EQ(left, (std::vector<std::string>{"<1@test>", "<2@test>", "<4@test>"}));
        EXPECT_NE(access(mbox.c_str(), F_OK), 0);
        return;
    }
    EXPECT_EQ(left, (std::vector<std::string>{"<2@test>", "<4@test>"}));
    const std::vector<std::string> moved = peer({"list", mbox});
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(field(moved[0], 0), "<1@test>");
    EXPECT_EQ(field(moved[0], 1), "OR");
    EXPECT_TRUE(f->mf_msgs[0].m_flags & DELETED);
    EXPECT_NE(reported(gui).find(catalogue_text(24199, 1, mbox.c_str())), std::string::npos);
}

TEST_F(WriteBack, ReadMailLeavesTheSpool) { update_spool(gui, dir, false); }
TEST_F(WriteBack, ReadMailStaysInTheSpoolWithHold) { update_spool(gui, dir, true); }

// Mail delivered during the session is loaded and written back with the
// rest, never cut off.
TEST_F(WriteBack, MailDeliveredMeanwhileSurvives) {
    const std::string box = dir.write("box", mbox_of(1, 3));
    msg_folder& f = open(box);
    mark_deleted(f, 1);
    {
        MboxLockResult got = mbox_lock_acquire(box, MboxLockKind::Append);
        ASSERT_EQ(got.status, MboxLockStatus::Locked);
        const std::string more = message(4) + message(5);
        ASSERT_EQ(write(got.lock->fd(), more.data(), more.size()), static_cast<ssize_t>(more.size()));
    }
    EXPECT_EQ(update_folder(nullptr, false), UPDATE_WRITTEN);
    EXPECT_EQ(peer({"count", box}),
              (std::vector<std::string>{"<1@test>", "<3@test>", "<4@test>", "<5@test>"}));
    EXPECT_EQ(f.mf_group.msg_cnt, 5);
    EXPECT_TRUE(f.mf_msgs[3].m_flags & ARRIVED);
}

// Bytes past the last message the folder knows go along unchanged; a
// folder whose new part did not load is not written at all.
TEST_F(WriteBack, BytesBeyondTheKnownMessagesAreCarried) {
    const std::string box = dir.write("box", mbox_of(1, 3));
    msg_folder& f = open(box);
    const std::string tail = "text the load stopped before\nwithout a separator\n";
    {
        const int fd = ::open(box.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
        close(fd);
    }
    // First as a load that met errors there: nothing is written.
    f.mf_flags |= MF_LOAD_ERRORS;
    mark_deleted(f, 0);
    const std::string whole = mbox_of(1, 3) + tail;
    EXPECT_EQ(update_folder(nullptr, false), UPDATE_WRITTEN);
    EXPECT_EQ(ScratchDir::read(box), whole);
    // Then as a load that saw the file and stopped short of the tail (the
    // user said to write anyway): the tail follows the messages written.
    f.mf_flags &= ~MF_LOAD_ERRORS;
    struct stat st {};
    ASSERT_EQ(stat(box.c_str(), &st), 0);
    f.mf_stamp = {st.st_size, st.st_mtim, st.st_dev, st.st_ino, st.st_ctim};
    EXPECT_EQ(update_folder(nullptr, false), UPDATE_WRITTEN);
    const std::string now = ScratchDir::read(box);
    ASSERT_GE(now.size(), tail.size());
    EXPECT_EQ(now.substr(now.size() - tail.size()), tail);
    EXPECT_EQ(now.find("<1@test>"), std::string::npos);
    EXPECT_NE(now.find("<2@test>"), std::string::npos);
}

// A folder another program rewrote (a message removed through a new file,
// or a byte changed in place at the same size, its times put back or not)
// is read again, and the write-back keeps the other program's work and our
// own.
TEST_F(WriteBack, FolderRewrittenBehindOurBackIsReadAgain) {
    const struct {
        const char* what;
        const char* file;
        bool in_place;
        bool times_back;
    } cases[] = {
        {"message removed", "smaller", false, false},
        {"changed in place", "same-size", true, false},
        {"changed in place, times put back", "same-times", true, true},
    };
    for (const auto& c : cases) {
        const bool in_place = c.in_place;
        SCOPED_TRACE(c.what);
        const std::string box = dir.write(c.file, mbox_of(1, 5));
        msg_folder& f = open(box);
        mark_deleted(f, 3);
        mark_read(f, 4);
        if (in_place) {
            struct stat before {};
            ASSERT_EQ(stat(box.c_str(), &before), 0);
            std::string text = ScratchDir::read(box);
            const size_t at = text.find("Subject: message 1");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, 18, "Subject: MESSAGE 1");
            std::this_thread::sleep_for(10ms);
            const int fd = ::open(box.c_str(), O_WRONLY);
            ASSERT_EQ(pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
            if (c.times_back) {
                const struct timespec times[2] = {before.st_atim, before.st_mtim};
                ASSERT_EQ(futimens(fd, times), 0);
            }
            close(fd);
        } else {
            peer({"remove", box, "0"});
        }
        EXPECT_EQ(update_folder(nullptr, false), UPDATE_WRITTEN);
        const std::vector<std::string> after = peer({"list", box});
        std::vector<std::string> ids;
        for (const std::string& l : after) ids.push_back(field(l, 0));
        if (in_place) {
            EXPECT_EQ(ids, (std::vector<std::string>{"<1@test>", "<2@test>", "<3@test>", "<5@test>"}));
            EXPECT_NE(ScratchDir::read(box).find("Subject: MESSAGE 1"), std::string::npos);
        } else {
            EXPECT_EQ(ids, (std::vector<std::string>{"<2@test>", "<3@test>", "<5@test>"}));
        }
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(field(after.back(), 1), "OR");
        EXPECT_NE(reported(gui).find("another program"), std::string::npos);
    }
}

// A write that runs into the file-size limit fails with a clear message
// and leaves the folder byte for byte as it was.
TEST_F(WriteBack, FileSizeLimitLeavesTheFolder) {
    const std::string original = mbox_of(1, 40);
    const std::string box = dir.write("box", original);
    msg_folder& f = open(box);
    mark_deleted(f, 1);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int r = update_folder(nullptr, false);
        const bool told = reported(gui).find(strerror(EFBIG)) != std::string::npos;
        _exit(r == UPDATE_FAILED && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ScratchDir::read(box), original);
}

// Killed at any moment of a write-back, the folder is either the old one
// or the new one, never a mix.
TEST_F(WriteBack, KilledAnywhereLeavesOldOrNew) {
    std::string original;
    for (int i = 1; i <= 3000; ++i) original += message(i);
    const std::string box = dir.path() + "/box";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // A child that opens the folder, tells us, and writes it back.
    auto run_child = [&]() -> pid_t {
        const pid_t pid = fork();
        if (pid == 0) {
            msg_folder* f = open_folder_path(box, false, nullptr);
            if (!f) {
                (void)!write(ready[1], "f", 1);
                _exit(2);
            }
            for (int i = 0; i < f->mf_group.msg_cnt; i += 2) mark_deleted(*f, i);
            (void)!write(ready[1], "x", 1);
            _exit(update_folder(nullptr, false) == UPDATE_WRITTEN ? 0 : 1);
        }
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'x') << "the child could not open the folder";
        return pid;
    };
    (void)dir.write("box", original);
    const pid_t ref = run_child();
    ASSERT_GT(ref, 0);
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_EQ(waitpid(ref, &status, 0), ref);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    const std::string written = ScratchDir::read(box);
    ASSERT_NE(written, original);

    std::mt19937 rng(20261229);
    std::uniform_int_distribution<long> delay(0, span.count() * 5 / 4);
    int old_seen = 0;
    int new_seen = 0;
    for (int round = 0; round < 50; ++round) {
        (void)dir.write("box", original);
        // A child killed between making its lock file and writing its
        // process id there leaves a lock that only its age can tell stale.
        unlink((box + ".lock").c_str());
        const pid_t pid = run_child();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const std::string now = ScratchDir::read(box);
        if (now == original) ++old_seen;
        else if (now == written) ++new_seen;
        else FAIL() << "round " << round << ": the folder is neither the old nor the new one";
    }
    EXPECT_EQ(old_seen + new_seen, 50);
    // The kills fell on both sides of the moment the new folder took over.
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 0);
    close(ready[0]);
    close(ready[1]);
}

// The folder stays locked for the whole rewrite: a peer holding the lock
// keeps the write-back waiting, and it goes on once the peer lets go.
TEST_F(WriteBack, WaitsForThePeersLock) {
    const std::string box = dir.write("box", mbox_of(1, 3));
    msg_folder& f = open(box);
    mark_deleted(f, 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        MboxLockResult got = mbox_lock_acquire(box, MboxLockKind::Write);
        (void)!write(ready[1], "x", 1);
        std::this_thread::sleep_for(600ms);
        const bool locked = got.status == MboxLockStatus::Locked;
        if (locked) got.lock->release();
        _exit(locked ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(update_folder(nullptr, false), UPDATE_WRITTEN);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(peer({"count", box}), (std::vector<std::string>{"<2@test>", "<3@test>"}));
    close(ready[0]);
    close(ready[1]);
}

// While the system's delivery agent delivers into the folder (two loops of
// it at once), the folder is written back over and over, a message
// deleted each time: every delivered message that was not deleted is there
// exactly once at the end.
TEST_F(WriteBack, DeliveriesDuringWriteBacksAreNeverLost) {
    const std::string procmail = find_tool("procmail");
    if (procmail.empty()) GTEST_SKIP() << "procmail is not installed";
    constexpr int loops = 2;
    constexpr int per_loop = 500;
    constexpr int deliveries = loops * per_loop;
    constexpr int updates = 100;
    const std::string box = dir.write("box", mbox_of(1, 5));
    const std::string rc = dir.write("procmailrc", "SHELL=/bin/sh\nLOGFILE=/dev/null\nLOCKSLEEP=0\n:0:\n" + box + "\n");
    std::vector<pid_t> children;
    for (int loop = 0; loop < loops; ++loop) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failed = 0;
            for (int k = 0; k < per_loop; ++k) {
                const int i = loop * per_loop + k;
                const std::string mail = "From peer Mon Jan  1 09:00:00 2024\nSubject: delivery\nMessage-Id: <d" +
                                         std::to_string(i) + "@test>\n\nDelivered " + std::to_string(i) + ".\n";
                if (run_tool({procmail, "-m", rc}, mail).status != 0) ++failed;
            }
            _exit(failed == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    msg_folder& f = open(box);
    std::set<std::string> deleted;
    int written = 0;
    int rounds = 0;
    int failed_loops = 0;
    while (!children.empty() || rounds < updates) {
        for (size_t c = 0; c < children.size();) {
            int status = 0;
            if (waitpid(children[c], &status, WNOHANG) == children[c]) {
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed_loops;
                children.erase(children.begin() + static_cast<long>(c));
            } else {
                ++c;
            }
        }
        ++rounds;
        (void)load_new_mail(false);
        // One message goes each time, as long as another is left.
        int left = 0;
        for (int i = 0; i < f.mf_group.msg_cnt; ++i) left += !(f.mf_msgs[static_cast<size_t>(i)].m_flags & DELETED);
        for (int i = 0; i < f.mf_group.msg_cnt && left > 1; ++i) {
            msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
            if (m.m_flags & DELETED) continue;
            deleted.insert(m.m_msgid);
            mark_deleted(f, i);
            break;
        }
        const auto started = std::chrono::steady_clock::now();
        if (update_folder(nullptr, false) == UPDATE_WRITTEN) ++written;
        // The deliveries get most of the time: a delivery agent that finds
        // the folder locked sleeps a second or more before it tries again.
        std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(
            50ms, 4 * (std::chrono::steady_clock::now() - started)));
    }
    EXPECT_EQ(failed_loops, 0) << "a delivery failed";
    RecordProperty("rounds", rounds);
    RecordProperty("deleted", static_cast<int>(deleted.size()));
    // Whatever was still pending goes now.
    f.mf_flags |= MF_NEEDS_UPDATE;
    EXPECT_EQ(update_folder(nullptr, false), UPDATE_WRITTEN);
    EXPECT_GT(written, rounds / 2);

    std::map<std::string, int> seen;
    for (const std::string& id : peer({"count", box})) ++seen[id];
    std::vector<std::string> expected;
    for (int i = 1; i <= 5; ++i) expected.push_back("<" + std::to_string(i) + "@test>");
    for (int i = 0; i < deliveries; ++i) expected.push_back("<d" + std::to_string(i) + "@test>");
    int missing = 0;
    int doubled = 0;
    int resurrected = 0;
    for (const std::string& id : expected) {
        const int n = seen.count(id) ? seen[id] : 0;
        if (deleted.count(id)) resurrected += n;
        else if (n == 0) ++missing;
        else if (n > 1) ++doubled;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(resurrected, 0);
    EXPECT_EQ(seen.size(), expected.size() - deleted.size());
}

// Where the folder's directory takes no new file, the folder is rewritten
// in place; under a size limit nothing of it is touched.  Run as another
// user, so that the directory refuses us.
TEST_F(WriteBack, SpoolDirectoryWithoutRoomForANewFile) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to run as root to become another user";
    for (bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "size limit" : "no limit");
        const std::string spool_dir = dir.path() + (limited ? "/spool-limited" : "/spool");
        ASSERT_EQ(mkdir(spool_dir.c_str(), 0755), 0);
        const std::string original = mbox_of(1, 30);
        const std::string box = spool_dir + "/user";
        (void)dir.write(box.substr(dir.path().size() + 1), original);
        ASSERT_EQ(chown(box.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            (void)set_var("tmpdir", "=", "/tmp");
            msg_folder* f = open_folder_path(box, false, nullptr);
            if (!f) _exit(2);
            mark_deleted(*f, 0);
            mark_read(*f, 4);
            if (limited) {
                signal(SIGXFSZ, SIG_IGN);
                const struct rlimit limit = {1000, 1000};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            const int r = update_folder(nullptr, false);
            _exit(r == (limited ? UPDATE_FAILED : UPDATE_WRITTEN) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        struct stat st {};
        ASSERT_EQ(stat(box.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        if (limited) {
            EXPECT_EQ(ScratchDir::read(box), original);
        } else {
            const std::vector<std::string> after = peer({"list", box});
            ASSERT_EQ(after.size(), 29u);
            EXPECT_EQ(field(after[0], 0), "<2@test>");
            EXPECT_EQ(field(after[3], 1), "OR");
            EXPECT_EQ(st.st_size, static_cast<off_t>(ScratchDir::read(box).size()));
        }
    }
}

}  // namespace
