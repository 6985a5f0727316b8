#include "msgs/folder/folder_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_rewrite.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/mbox_lock.h"
#include "msgs/folder_fixture.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/var_assign.h"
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

// What an update did, or nothing when it failed.
std::optional<FolderUpdate> updated(MailValue<FolderUpdate> r) {
    if (!r.ok()) return std::nullopt;
    return r.value();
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

// Opens the folder in a process of its own, as the next run of the program
// would: a rewrite left under way is finished there.  True when it opened.
bool open_elsewhere(const std::string& box) {
    const pid_t pid = fork();
    if (pid == 0) _exit(open_folder_path(box, false, nullptr) ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The names in `dir` other than `keep`.
std::vector<std::string> others_in(const std::string& dir, const std::set<std::string>& keep) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (!keep.count(e.path().filename())) out.push_back(e.path().filename());
    return out;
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
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);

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
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
    const std::vector<std::string> again = peer({"list", box});
    ASSERT_EQ(again.size(), 4u);
    for (size_t k = 0; k < again.size(); ++k) EXPECT_EQ(again[k], after[k + 1]);
}

// New mail that stays new through an update gets no status lines: the
// messages that stay, with parts or without, are the bytes they were.
TEST_F(WriteBack, NewMailStaysTheBytesItWas) {
    std::vector<std::string> msgs;
    for (int i : {1, 2, 7, 8}) msgs.push_back(message(i));
    // The third has parts.
    msgs.insert(msgs.begin() + 2,
                "From sender4@example.com Mon Jan  1 09:00:00 2024\nFrom: person4@example.com\n"
                "Subject: message 4\nMessage-Id: <4@test>\nMIME-Version: 1.0\n"
                "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\n"
                "Text.\n--b\nContent-Type: application/octet-stream\n\nAAAA\n--b--\n\n");
    std::string text;
    for (const std::string& m : msgs) text += m;
    const std::string box = dir.write("box", text);
    msg_folder& f = open(box);
    ASSERT_EQ(f.mf_group.msg_cnt, 5);
    EXPECT_TRUE(f.mf_msgs[2].m_flags & ATTACHMENT);
    mark_deleted(f, 1);
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
    EXPECT_EQ(ScratchDir::read(box), msgs[0] + msgs[2] + msgs[3] + msgs[4]);
}

// The size of the stage as the rewrite finished it, seen from a step hook.
std::string stage_dir;
int64_t stage_size = -1;
void note_stage(RewriteStep step) {
    if (step != RewriteStep::staged) return;
    for (const auto& e : std::filesystem::directory_iterator(stage_dir))
        if (e.path().filename().string().starts_with(".ov-box."))
            stage_size = static_cast<int64_t>(e.file_size());
}

struct HeadCase {
    const char* name;
    bool headers_first;  // the first message has no separator line
    int route;           // a message whose separator the load rebuilds from its UUCP route (-1: none)
    int changed;         // the message read or deleted
    bool remove;
    int kept;            // the messages that stay where they are, unwritten
};

class StagedAfterTheHead : public WriteBack, public testing::WithParamInterface<HeadCase> {};

// The messages before the first one an update changes stay in place: the
// stage holds only what follows them, the folder's first bytes are never
// written, and every message reads back.  Where the folder is read from a
// copy that differs from the file (a separator rebuilt from a UUCP route),
// the messages kept end before the difference.
TEST_P(StagedAfterTheHead, OnlyWhatFollowsIsWritten) {
    const HeadCase& c = GetParam();
    std::string text = mbox_of(1, 40);
    if (c.headers_first) text = text.substr(text.find('\n') + 1);
    if (c.route >= 0) {
        const size_t at = text.find('\n', text.find("From sender" + std::to_string(c.route + 1) + "@"));
        text.insert(at + 1, ">From bob  Mon Jan  1 08:00:00 2024 remote from relay\n");
    }
    auto file_offset = [&](int i) -> int64_t {
        if (i == 0) return 0;
        return static_cast<int64_t>(text.find("From sender" + std::to_string(i + 1) + "@"));
    };
    const std::string box = dir.write("box", text);
    const std::vector<std::string> before = peer({"list", box});
    msg_folder& f = open(box);
    ASSERT_EQ(f.mf_group.msg_cnt, 40);
    const int64_t head = file_offset(c.kept);
    if (c.remove) mark_deleted(f, c.changed);
    else mark_read(f, c.changed);
    stage_dir = dir.path();
    stage_size = -1;
    rewrite_seams().at_step = note_stage;
    const std::optional<FolderUpdate> done = updated(update_folder(nullptr, false));
    rewrite_seams().at_step = nullptr;
    ASSERT_EQ(done, FolderUpdate::written);
    const std::string now = ScratchDir::read(box);
    EXPECT_EQ(stage_size, static_cast<int64_t>(now.size()) - head);
    EXPECT_EQ(now.substr(0, static_cast<size_t>(head)), text.substr(0, static_cast<size_t>(head)));
    if (c.remove && c.kept == c.changed) {
        EXPECT_EQ(now, text.substr(0, static_cast<size_t>(head)) +
                           text.substr(static_cast<size_t>(file_offset(c.changed + 1))));
    }
    const std::vector<std::string> after = peer({"list", box});
    ASSERT_EQ(after.size(), before.size() - (c.remove ? 1 : 0));
    for (size_t k = 0, j = 0; k < before.size(); ++k) {
        if (c.remove && static_cast<int>(k) == c.changed) continue;
        // The route's lines become the separator: that message reads otherwise.
        if (static_cast<int>(k) == c.route) {
            ++j;
            continue;
        }
        SCOPED_TRACE(before[k]);
        EXPECT_EQ(field(after[j], 0), field(before[k], 0));
        EXPECT_EQ(field(after[j], 2), field(before[k], 2));
        ++j;
    }
    // The records follow the file: a second update keeps it as it is.
    mark_read(f, 0);
    ASSERT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
    EXPECT_EQ(peer({"list", box}).size(), after.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StagedAfterTheHead,
    testing::Values(HeadCase{"ReadTheLast", false, -1, 39, false, 39},
                    HeadCase{"DeleteOneBeforeTheLast", false, -1, 38, true, 38},
                    HeadCase{"ReadTheFirst", false, -1, 0, false, 0},
                    HeadCase{"FolderBeginningWithHeaders", true, -1, 39, false, 39},
                    HeadCase{"CopyDiffersFromTheFile", false, 5, 39, false, 5}),
    [](const testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

// A folder that needs nothing is not written at all.
TEST_F(WriteBack, NothingToWriteLeavesTheFile) {
    const std::string box = dir.write("box", mbox_of(1, 3));
    msg_folder& f = open(box);
    struct stat before {};
    ASSERT_EQ(stat(box.c_str(), &before), 0);
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
    struct stat after {};
    ASSERT_EQ(stat(box.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    (void)f;
}

// The front end judges the room too (the windows: two files on one file
// system together); when it finds none, nothing is written and the folder
// stays as it was.
TEST_F(WriteBack, NoRoomByTheFrontEndLeavesTheFolder) {
    const std::string content = mbox_of(1, 3);
    const std::string box = dir.write("box", content);
    msg_folder& f = open(box);
    mark_deleted(f, 0);
    const int64_t kept = f.mf_msgs[1].m_size + f.mf_msgs[2].m_size;
    gui.rec().disk_space = false;
    EXPECT_EQ(update_folder(nullptr, false).code(), MailCode::no_space);
    EXPECT_EQ(ScratchDir::read(box), content);
    const std::vector<GuiCall> asked = gui.rec().calls_named("check_disk_space");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].args, std::vector<std::string>{box + ":" + std::to_string(kept)});
    gui.rec().disk_space = true;
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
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
        const std::optional<FolderUpdate> r = updated(update_folder(nullptr, false));
        struct stat st {};
        if (save_empty) {
            EXPECT_EQ(r, FolderUpdate::written);
            ASSERT_EQ(stat(box.c_str(), &st), 0);
            EXPECT_EQ(st.st_size, 0);
        } else {
            EXPECT_EQ(r, FolderUpdate::removed);
            EXPECT_NE(stat(box.c_str(), &st), 0);
        }
    }
}

// A folder that another program holds open (a mail reader waiting for the
// lock to append to it) is not removed when it is emptied: what that
// program appends afterwards is in the folder.
TEST_F(WriteBack, AnEmptiedFolderHeldOpenElsewhereStays) {
    const std::string box = dir.write("held", mbox_of(1, 2));
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(box.c_str(), O_WRONLY | O_APPEND);
        char c = fd >= 0 ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(go[0], &c, 1);
        const std::string late = message(7);
        _exit(write(fd, late.data(), late.size()) == static_cast<ssize_t>(late.size()) ? 0 : 1);
    }
    close(ready[1]);
    close(go[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    msg_folder& f = open(box);
    mark_deleted(f, 0);
    mark_deleted(f, 1);
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
    struct stat st {};
    EXPECT_EQ(stat(box.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    ASSERT_EQ(write(go[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(peer({"count", box}), (std::vector<std::string>{"<7@test>"}));
    close(ready[0]);
    close(go[1]);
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
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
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

// The mbox file is the system mailbox itself: the read mail is where it
// belongs already, nothing moves, and the update waits for no lock of its
// own.
TEST_F(WriteBack, ReadMailStaysWhenTheMboxIsTheSpoolItself) {
    const std::string spool = dir.write("mbox", mbox_of(1, 3));
    init_state().mailbox_path = spool;
    ASSERT_EQ(set_var("mbox", "=", spool), 0);
    msg_folder* f = open_folder_path(spool, false, nullptr);
    ASSERT_NE(f, nullptr);
    mark_read(*f, 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    const std::vector<std::string> left = peer({"list", spool});
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(field(left[0], 0), "<1@test>");
    EXPECT_EQ(field(left[0], 1), "OR");
    EXPECT_FALSE(f->mf_msgs[0].m_flags & DELETED);
    EXPECT_TRUE(gui.rec().boxes.empty()) << gui.rec().boxes[0].text;
}

// An mbox file another program holds locked takes no message: the write
// goes on, the read mail stays in the system mailbox, and the lock's
// reason is told once with what it means.
TEST_F(WriteBack, ALockedMboxKeepsTheReadMailInTheSpool) {
    const std::string spool = dir.write("spool", mbox_of(1, 3));
    const std::string mbox = dir.write("mbox", "");
    dir.write("mbox.lock", std::to_string(getppid()) + "\n");  // a living process not ours
    ov_mbox_lock_settings().timeout = 200ms;
    init_state().mailbox_path = spool;
    ASSERT_EQ(set_var("mbox", "=", mbox), 0);
    msg_folder* f = open_folder_path(spool, false, nullptr);
    ASSERT_NE(f, nullptr);
    mark_read(*f, 0);
    gui.rec() = GuiRecord{};
    MailValue<FolderUpdate> r = update_folder(nullptr, false);
    ASSERT_TRUE(r.ok()) << r.result().text();
    EXPECT_EQ(mail_report(r.take_result()), 0);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].text, catalogue_text(27500, mbox.c_str(), 0.2));
    const std::string note = catalogue_text(24181, mbox.c_str());
    EXPECT_EQ(gui.rec().printed.find(note), gui.rec().printed.rfind(note));
    EXPECT_NE(gui.rec().printed.find(note), std::string::npos) << gui.rec().printed;
    EXPECT_EQ(peer({"count", spool}),
              (std::vector<std::string>{"<1@test>", "<2@test>", "<3@test>"}));
    EXPECT_EQ(ScratchDir::read(mbox), "");
}

// Mail delivered during the session is loaded and written back with the
// rest, never cut off.
TEST_F(WriteBack, MailDeliveredMeanwhileSurvives) {
    const std::string box = dir.write("box", mbox_of(1, 3));
    msg_folder& f = open(box);
    mark_deleted(f, 1);
    {
        MailValue<MailboxLock> got = mbox_lock_acquire(box, MboxLockKind::Append);
        ASSERT_TRUE(got.ok());
        const std::string more = message(4) + message(5);
        ASSERT_EQ(write(got->fd(), more.data(), more.size()), static_cast<ssize_t>(more.size()));
    }
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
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
    // First as a load that met errors there: nothing is written, and the
    // update says so.
    f.mf_flags |= MF_LOAD_ERRORS;
    mark_deleted(f, 0);
    const std::string whole = mbox_of(1, 3) + tail;
    MailValue<FolderUpdate> refused = update_folder(nullptr, false);
    EXPECT_EQ(refused.code(), MailCode::refused);
    EXPECT_EQ(refused.result().text(), catalogue_text(24170, abbrev_path(box).c_str()));
    EXPECT_EQ(ScratchDir::read(box), whole);
    // A folder being left is left as it is.
    EXPECT_EQ(updated(update_folder(nullptr, true)), FolderUpdate::written);
    EXPECT_EQ(ScratchDir::read(box), whole);
    // Then as a load that saw the file and stopped short of the tail (the
    // user said to write anyway): the tail follows the messages written.
    f.mf_flags &= ~MF_LOAD_ERRORS;
    struct stat st {};
    ASSERT_EQ(stat(box.c_str(), &st), 0);
    f.mf_stamp = {st.st_size, st.st_mtim, st.st_dev, st.st_ino, st.st_ctim};
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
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
        EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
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
        MailValue<FolderUpdate> r = update_folder(nullptr, false);
        const std::string text = r.result().text();
        const bool told = text.find(strerror(EFBIG)) != std::string::npos;
        // Where the messages are now is told once.
        const std::string where = catalogue_text(24159, catalogue_text(24161).c_str());
        const bool once =
            text.find(where) != std::string::npos && text.find(where) == text.rfind(where);
        _exit(!r.ok() && told && once ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ScratchDir::read(box), original);
}

// A load whose writes to the private file failed (here at the file-size
// limit, for a first message whose separator the load rebuilds from its
// UUCP route) leaves the folder without the rest of its messages: it is
// never written back over the file, not even when the user says to write
// it anyway, and the folder keeps every byte.
TEST_F(WriteBack, AnIncompleteCopyIsNeverWrittenBack) {
    const std::string original = "From bob Mon Jan  1 09:00:00 2024\n"
                                 ">From carol Mon Jan  1 08:00:00 2024 remote from hub\n"
                                 "Subject: routed\n\n" +
                                 std::string(3000, 'x') + "\n\n" + mbox_of(1, 40);
    const std::string box = dir.write("box", original);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {2000, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        msg_folder* f = open_folder_path(box, false, nullptr);
        limit.rlim_cur = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &limit);
        if (!f || !(f->mf_flags & MF_LOAD_ERRORS)) _exit(2);
        // At a terminal, the answer to "write it back anyway?" is yes.
        ov_engine().engine_flags &= ~EF_NOT_TTY;
        msgout_set_line_reader([](const char*, std::string& line) {
            line = "yes";
            return true;
        });
        mark_deleted(*f, 0);
        for (bool leaving : {false, true}) {
            MailValue<FolderUpdate> r = update_folder("Updating", leaving);
            if (leaving ? !r.ok() : r.ok() || r.code() != MailCode::refused) _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ScratchDir::read(box), original);
}

// A program that does not lock cuts the folder short while it is loaded:
// the load never dies of it.  It either read the file before the cut, or
// it fails with "shrank while it was read", lets go of the lock and keeps
// no temporary copy.
TEST_F(WriteBack, AFolderCutShortWhileItLoadsIsAReportedFailure) {
    std::string original;
    for (int i = 1; i <= 6000; ++i) original += message(i, std::string(2000, 'x') + "\n");
    const std::string box = dir.path() + "/box";
    const std::string tmp = dir.path() + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    // The child's load: 0 loaded, 1 failed saying the file shrank, 2 failed
    // otherwise.
    auto load_child = [&]() -> pid_t {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("TMPDIR", tmp.c_str(), 1);
            if (open_folder_path(box, false, nullptr)) _exit(0);
            const bool told = reported(gui).find(catalogue_text(24044, box.c_str())) != std::string::npos;
            _exit(told ? 1 : 2);
        }
        return pid;
    };
    (void)dir.write("box", original);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = load_child();
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const long span = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - started).count();
    std::mt19937 rng(20261230);
    std::uniform_int_distribution<long> delay(span / 10, span);
    int shrank = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        (void)dir.write("box", original);
        std::filesystem::remove_all(tmp + "/orvex-" + std::to_string(geteuid()));
        pid = load_child();
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        ASSERT_EQ(truncate(box.c_str(), 1000), 0);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        ASSERT_NE(WEXITSTATUS(status), 2);
        if (WEXITSTATUS(status) != 1) continue;
        ++shrank;
        EXPECT_NE(access((box + ".lock").c_str(), F_OK), 0);
        MailValue<MailboxLock> again = mbox_lock_acquire(box, MboxLockKind::Write, 0ms);
        EXPECT_TRUE(again.ok());
        EXPECT_EQ(others_in(tmp + "/orvex-" + std::to_string(geteuid()), {}), std::vector<std::string>{});
    }
    EXPECT_GT(shrank, 0) << "no cut fell inside a load";
}

// Killed at any moment of a write-back, the folder is either the old one
// or the new one once it is opened again, never a mix.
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
            _exit(updated(update_folder(nullptr, false)) == FolderUpdate::written ? 0 : 1);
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
        // The next open finishes a rewrite the kill cut short (a lock file
        // the kill left without a process id would keep it waiting).
        unlink((box + ".lock").c_str());
        ASSERT_TRUE(open_elsewhere(box)) << "round " << round;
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

// The step a child's write-back kills itself at.
RewriteStep kill_at = RewriteStep::staged;
void kill_here(RewriteStep step) {
    if (step == kill_at) raise(SIGKILL);
}

struct StepCase {
    RewriteStep step;
    bool grows;    // the new folder is longer than the old one
    bool append;   // another program appends a message before the next open
    bool is_new;   // the open finds the new folder (else the old one)
};

// With `late`, only the last messages change: the rewrite keeps the first
// ones in place and stages only what follows them.
class KilledAtAStep : public WriteBack,
                      public testing::WithParamInterface<std::tuple<StepCase, bool>> {};

// A write-back killed at each step of the rewrite in place: the next open
// finishes it or finds it never began, so the folder is the old one or the
// new one exactly, keeps its inode, and holds the mail another program
// appended meanwhile once, after it; nothing of the rewrite is left beside
// the folder.
TEST_P(KilledAtAStep, TheNextOpenFindsTheOldOrTheNewFolder) {
    const StepCase& c = std::get<0>(GetParam());
    const int first = std::get<1>(GetParam()) ? 30 : 0;
    const std::string original = mbox_of(1, 40);
    const std::string box = dir.path() + "/box";
    // What the write-back makes, and the child that makes it.
    auto write_back = [&](bool killed) -> pid_t {
        const pid_t pid = fork();
        if (pid == 0) {
            if (killed) rewrite_seams().at_step = kill_here;
            msg_folder* f = open_folder_path(box, false, nullptr);
            if (!f) _exit(2);
            for (int i = first; i < f->mf_group.msg_cnt; ++i) {
                if (c.grows)
                    mark_read(*f, i);  // every message gains a status line
                else if (i % 3 == 0)
                    mark_deleted(*f, i);
            }
            _exit(updated(update_folder(nullptr, false)) == FolderUpdate::written ? 0 : 1);
        }
        return pid;
    };
    int status = 0;
    (void)dir.write("box", original);
    pid_t pid = write_back(false);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string written = ScratchDir::read(box);
    ASSERT_EQ(written.size() > original.size(), c.grows);

    (void)dir.write("box", original);
    struct stat before {};
    ASSERT_EQ(stat(box.c_str(), &before), 0);
    kill_at = c.step;
    pid = write_back(true);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the step was not reached";
    const std::string late = message(99);
    if (c.append) {
        // The killed writer's lock is stale at once (its process is gone).
        MailValue<MailboxLock> got = mbox_lock_acquire(box, MboxLockKind::Append);
        ASSERT_TRUE(got.ok()) << got.result().text();
        ASSERT_EQ(write(got->fd(), late.data(), late.size()), static_cast<ssize_t>(late.size()));
    }
    ASSERT_TRUE(open_elsewhere(box));
    const std::string expected = (c.is_new ? written : original) + (c.append ? late : "");
    const std::string now = ScratchDir::read(box);
    EXPECT_EQ(now.size(), expected.size());
    EXPECT_TRUE(now == expected) << "neither the old nor the new folder";
    struct stat after {};
    ASSERT_EQ(stat(box.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(others_in(dir.path(), {"box"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KilledAtAStep,
    testing::Combine(testing::Values(StepCase{RewriteStep::staged, false, false, false},
                    StepCase{RewriteStep::staged, true, true, false},
                    StepCase{RewriteStep::marked, false, false, true},
                    StepCase{RewriteStep::marked, false, true, true},
                    StepCase{RewriteStep::marked, true, true, true},
                    StepCase{RewriteStep::extended, true, false, true},
                    StepCase{RewriteStep::extended, true, true, true},
                    StepCase{RewriteStep::half_written, false, false, true},
                    StepCase{RewriteStep::half_written, false, true, true},
                    StepCase{RewriteStep::half_written, true, false, true},
                    StepCase{RewriteStep::half_written, true, true, true},
                    StepCase{RewriteStep::written, false, true, true},
                    StepCase{RewriteStep::written, true, true, true},
                    StepCase{RewriteStep::synced, false, false, true},
                    StepCase{RewriteStep::synced, false, true, true},
                    StepCase{RewriteStep::synced, true, true, true},
                    StepCase{RewriteStep::unmarked, false, true, true}),
                     testing::Bool()));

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
        MailValue<MailboxLock> got = mbox_lock_acquire(box, MboxLockKind::Write);
        (void)!write(ready[1], "x", 1);
        std::this_thread::sleep_for(600ms);
        const bool locked = got.ok();
        if (locked) got->release();
        _exit(locked ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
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
        if (updated(update_folder(nullptr, false)) == FolderUpdate::written) ++written;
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
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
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

// Debian's mutt appends to the system mailbox (a copy of each message it
// sends, to its record) while the engine writes the mailbox back again and
// again, a message deleted each time.  Mutt opens the file first and then
// waits for its lock, so it appends to whatever file it opened: every
// message it appended that was not deleted is there exactly once.
TEST_F(WriteBack, AppendsByMuttDuringWriteBacksAreNeverLost) {
    const std::string mutt = find_tool("mutt");
    if (mutt.empty()) GTEST_SKIP() << "mutt is not installed";
    constexpr int appends = 100;
    constexpr int updates = 100;
    constexpr int seeded = 1500;  // so that each write-back holds the lock a while
    const std::string box = dir.write("box", mbox_of(1, seeded));
    init_state().mailbox_path = box;
    ASSERT_EQ(set_var("hold"), 0);
    std::atomic<int> failed{0};
    std::atomic<bool> done{false};
    std::thread appender([&] {
        for (int k = 0; k < appends; ++k) {
            const std::string settings = "set record=" + box +
                                         "; set copy=yes; set sendmail=/bin/true; set from=tester@example.com;"
                                         " set use_from=yes; my_hdr Message-ID: <m" + std::to_string(k) + "@test>";
            const ToolRun run = run_tool({mutt, "-n", "-F", "/dev/null", "-e", settings, "-s",
                                          "append " + std::to_string(k), "someone@example.com"},
                                         "Appended " + std::to_string(k) + ".\n");
            if (run.status != 0) ++failed;
        }
        done = true;
    });
    struct Joiner {
        std::thread& t;
        ~Joiner() {
            if (t.joinable()) t.join();
        }
    } joiner{appender};
    msg_folder& f = open(box);
    std::set<std::string> deleted;
    int rounds = 0;
    while (!done || rounds < updates) {
        ++rounds;
        (void)load_new_mail(false);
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
        (void)update_folder(nullptr, false);
        std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(
            20ms, (std::chrono::steady_clock::now() - started) / 2));
    }
    appender.join();
    EXPECT_EQ(failed, 0) << "mutt failed to send";
    (void)load_new_mail(false);
    f.mf_flags |= MF_NEEDS_UPDATE;
    EXPECT_EQ(updated(update_folder(nullptr, false)), FolderUpdate::written);
    RecordProperty("rounds", rounds);

    std::map<std::string, int> seen;
    for (const std::string& id : peer({"count", box})) ++seen[id];
    std::vector<std::string> expected;
    for (int i = 1; i <= seeded; ++i) expected.push_back("<" + std::to_string(i) + "@test>");
    for (int k = 0; k < appends; ++k) expected.push_back("<m" + std::to_string(k) + "@test>");
    std::vector<std::string> wrong;
    for (const std::string& id : expected) {
        const int want = deleted.count(id) ? 0 : 1;
        const int n = seen.count(id) ? seen[id] : 0;
        if (n != want) wrong.push_back(id + " " + std::to_string(n));
        seen.erase(id);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, first " << wrong.front();
    EXPECT_TRUE(seen.empty());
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
            const std::optional<FolderUpdate> r = updated(update_folder(nullptr, false));
            _exit(r == (limited ? std::nullopt : std::optional(FolderUpdate::written)) ? 0 : 1);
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

namespace {

// A directory folder of messages 1 to 3 (one file each, no separator
// lines) in the folder directory, opened with message 2 deleted.
class DirectoryWriteBack : public WriteBack {
protected:
    // Makes the folder afresh below `under` (a new name each time).
    void Prepare(const std::string& under) {
        ASSERT_EQ(mkdir((dir.path() + "/" + under).c_str(), 0700), 0);
        mail_ = dir.path() + "/" + under + "/Mail";
        ASSERT_EQ(mkdir(mail_.c_str(), 0700), 0);
        ASSERT_EQ(set_var("folder", "=", mail_), 0);
        folder_ = mail_ + "/numbered";
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
        for (int i = 1; i <= 3; ++i) {
            const std::string m = message(i);
            files_[std::to_string(i)] = m.substr(m.find('\n') + 1);
            (void)dir.write(under + "/Mail/numbered/" + std::to_string(i), files_[std::to_string(i)]);
        }
        (void)dir.write(under + "/Mail/taken", "not a folder\n");
        msg_folder& f = open(folder_);
        ASSERT_EQ(f.mf_group.msg_cnt, 3);
        mark_deleted(f, 1);
    }
    // The directory's files are those it was made with.
    void ExpectDirectoryUnchanged() {
        std::map<std::string, std::string> now;
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            now[e.path().filename()] = ScratchDir::read(e.path());
        EXPECT_EQ(now, files_);
    }

    std::string mail_, folder_;
    std::map<std::string, std::string> files_;
};

// Written back with the user's leave, a directory folder becomes a mailbox
// file of a name that is not there yet, which Python's mailbox reads with
// the messages kept; the directory keeps every file.  Without questions,
// or when the user says no, nothing is written; no answer that takes a
// name that is there again and again asks for ever.
TEST_F(DirectoryWriteBack, BecomesAMailboxFileOfANewNameWhenTheUserSays) {
    struct Row {
        const char* what;
        bool text;
        std::deque<int> confirm;
        std::deque<GuiScript::Choice> names;
        std::optional<FolderUpdate> result;   // nothing: the update failed
        const char* made;                     // the mailbox file made, or ""
        int refusals;                         // names refused as there
    };
    const Row rows[] = {
        {"no questions", false, {}, {}, FolderUpdate::written, "", 0},
        {"the user says no", true, {2}, {}, FolderUpdate::written, "", 0},
        {"the user cancels", true, {4}, {}, std::nullopt, "", 0},
        {"a name cancelled", true, {1}, {{-1, ""}}, std::nullopt, "", 0},
        {"the default again and again", true, {1}, {{0, ""}, {0, ""}}, std::nullopt, "", 1},
        {"names that are there, then a new one", true, {1},
         {{0, ""}, {0, "+taken"}, {0, "+saved"}}, FolderUpdate::written, "saved", 2},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Prepare("row" + std::to_string(++n));
        // The questions go to the windows.
        gui.rec().kind = FrontEndKind::windows;
        gui.rec().script.confirm = r.confirm;
        gui.rec().script.choose_one = r.names;
        gui.rec().boxes.clear();
        MailValue<FolderUpdate> done = update_folder(r.text ? "update" : nullptr, false);
        EXPECT_EQ(done.ok(), r.result.has_value()) << done.result().text() << " code " << static_cast<int>(done.code());
        if (done.ok() && r.result) {
            EXPECT_EQ(done.value(), *r.result);
        }
        EXPECT_TRUE(gui.rec().script.used_up());
        int refusals = 0;
        for (const auto& b : gui.rec().boxes) refusals += b.text.find("exists") != std::string::npos;
        EXPECT_EQ(refusals, r.refusals);
        ExpectDirectoryUnchanged();
        std::set<std::string> want{"numbered", "taken"};
        if (*r.made) want.insert(r.made);
        EXPECT_EQ(others_in(mail_, {}).size(), want.size());
        for (const std::string& n : others_in(mail_, {})) EXPECT_TRUE(want.count(n)) << n;
        if (!*r.made) continue;
        const std::vector<std::string> ids = peer({"count", mail_ + "/" + r.made});
        EXPECT_EQ(ids, (std::vector<std::string>{"<1@test>", "<3@test>"}));
        EXPECT_EQ(current_folder().mf_name, mail_ + "/" + r.made);
    }
    gui.rec().kind.reset();
}

}  // namespace
