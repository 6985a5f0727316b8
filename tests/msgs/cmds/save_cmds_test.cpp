// Saving messages and the folder commands that write files: the names made
// of message text, the digest splitter, and the appends under the mailbox
// lock (a held lock is waited for, a failed append is taken back).
#include "msgs/cmds/save_cmds.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "msgs/mbox_fixture.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/mbox_lock.h"
#include "msgs/folder/msg_group.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/cmds/undigest.h"
#include "msgs/cmds/uudecode_cmd.h"
#include "shell/cmdline.h"
#include "shell/paths.h"
#include "shell/var_cmds.h"

namespace {

TEST(SaveNames, NamesFromMessagesAreBaseNamesOnly) {
    struct Case {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"meeting notes", "meeting_notes"},
        {"../../etc/passwd", "_._.._etc_passwd"},
        {"..", "_."},
        {".", "_"},
        {".profile", "_profile"},
        {"", "tmp"},
        {"a/b\\c", "a_b_c"},
        {"x@y.org,#$%-+=", "x@y.org,#$%-+="},
        {"tab\there", "tab_here"},
    };
    for (const Case& c : cases) EXPECT_EQ(safe_file_name(c.text), c.name) << c.text;
    // A subject longer than a file name may be still names a file.
    EXPECT_EQ(safe_file_name(std::string(300, 'a') + "/b"), std::string(NAME_MAX, 'a'));

    const Case uu[] = {
        {"../x", "x"},        {"/etc/passwd", "passwd"}, {"..", "data"}, {".", "data"},
        {"", "data"},         {"dir/", "data"},          {".bashrc", "_bashrc"},
        {"a\x01z", "a_z"},    {"plain.bin", "plain.bin"},
        // A name that a later command line could read as a command.
        {"|touch x", "_touch x"}, {"a;b`c`", "a_b_c_"}, {"x$(id)", "x__id_"},
        {"dir\\..\\up", "up"},
    };
    for (const Case& c : uu) EXPECT_EQ(uu_output_name(c.text), c.name) << c.text;
}

std::string split(std::string_view text, std::string_view sep = "--------") {
    DigestInfo d{text, sep, 8, "list@example.org", "Mon, 01 Jan 2024 09:00:00 +0000",
                 "Digest 1", {}};
    std::string out;
    (void)split_digest_text(d, out);
    return out;
}

TEST(SplitDigest, MessagesSeparatorsAndText) {
    const std::string head =
        "From list@example.org Mon Jan  1 09:00:00 2024\nSubject: Digest 1\n\nPreamble\n\n";
    struct Case {
        std::string body;
        int count;
        int warnings;
        std::vector<std::string> has;  // texts the output holds
        std::vector<std::string> lacks;
    };
    const Case cases[] = {
        // Three messages behind 30 hyphens and a trailer: five messages.
        {"------------------------------\n\nFrom: a@x\n\none\n\n"
         "------------------------------\n\nFrom: b@x\nDate: Tue, 02 Jan 2024 10:00:00 +0000\n\n"
         "two\nFrom here\n------------------------------\n\nFrom: c@x\n\nthree\n\n"
         "------------------------------\n\nEnd of Digest 1\n",
         5, 0,
         {"\nFrom a@x  Mon Jan  1 09:00:00 2024\nFrom: a@x\n",
          "\nFrom b@x  Tue Jan  2 10:00:00 2024\n", "two\n>From here\n",
          "From: list@example.org\nDate: Mon, 01 Jan 2024 09:00:00 +0000\nSubject: Digest 1\n"},
         {"------"}},
        // A separator followed straight by text is text.
        {"--------\nno header here\n\nmore\n--------\n\nFrom: a@x\n\none\n", 2, 1,
         {"Preamble\n\n--------\nno header here\n\nmore\n", "From a@x  "}, {}},
        // No separator: the digest alone.
        {"just text\n", 1, 0, {"just text\n"}, {"From: list"}},
        // A separator at the very end, with nothing after it.
        {"--------\n", 1, 0, {}, {"--------"}},
    };
    for (const Case& c : cases) {
        const std::string text = head + c.body;
        int warned = 0;
        DigestInfo d{text, "--------", 8, "list@example.org", "Mon, 01 Jan 2024 09:00:00 +0000",
                     "Digest 1", [&](int) { ++warned; }};
        std::string out;
        EXPECT_EQ(split_digest_text(d, out), c.count) << c.body;
        EXPECT_EQ(warned, c.warnings) << c.body;
        for (const std::string& h : c.has) EXPECT_NE(out.find(h), std::string::npos) << h << "\n" << out;
        for (const std::string& l : c.lacks) EXPECT_EQ(out.find(l), std::string::npos) << l << "\n" << out;
    }
}

TEST(SplitDigest, HostileDigestsTakeLinearTime) {
    // Separators each followed by a long header without a blank line, and
    // many separators in a row: every part is read a bounded number of times.
    std::string text = "From list@example.org Mon Jan  1 09:00:00 2024\n\n";
    for (int i = 0; i < 20000; ++i) text += "--------\nX-A: b\n";
    for (int i = 0; i < 20000; ++i) text += "--------\n\n";
    for (int i = 0; i < 200000; ++i) text += "Header: value\n";
    std::string out = split(text);
    EXPECT_GT(out.size(), text.size() / 2);
}

// A mailbox to save from, commands registered.
class SaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        register_variable_commands();
        msgs_install();
        register_folder_cmds();
        ASSERT_NE(box.open(mbox_of({"From: a@x\nSubject: one", "From: b@x\nSubject: two"})),
                  nullptr);
        target = dir.write("target", mbox_sep() + "Subject: old\n\nold body\n\n");
        before = ScratchDir::read(target);
    }
    MboxTest box;
    ScratchDir dir;
    std::string target;
    std::string before;
};

// A message that has no separator line of its own (the first of a folder
// that begins with headers, every one of a delimited folder) gets one in a
// mailbox, and delimiter lines stay behind: it never joins the message
// before it.
TEST_F(SaveFile, EveryMessageSavedToAMailboxBeginsItsOwn) {
    const std::string delim(msg_separator);
    const struct {
        const char* name;
        std::string text;
        int count;
    } cases[] = {
        {"headers-first", "Subject: first\n\nbody one\n" + mbox_sep() + "Subject: second\n\nbody two\n", 2},
        {"delimited", delim + "Subject: first\n\nbody one\n" + delim + delim + "Subject: second\n\n" +
                          "body two\n" + delim, 2},
        {"delimited-from", delim + mbox_sep("a@x") + "Subject: first\n\nbody one\n" + delim, 1},
        {"delimited-dateless-from", delim + "From a@x\nSubject: first\n\nbody one\n" + delim, 1},
        // A line of the header block that reads as a separator is escaped
        // as one of the body is.
        {"delimited-from-in-headers", delim + "Subject: first\n \nFrom 2 9d 1 090\n\nbody\n" + delim, 1},
        {"delimited-from-after-from", delim + mbox_sep("a@x") + "Subject: first\n" + mbox_sep("b@x") +
                                          "\nbody\n" + delim, 1},
        {"separator-alone", "From a@x Mon Jan  1 09:00:00 2024", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.write(std::string("out-") + c.name, before);
        msg_folder* source = box.open(c.text, c.name);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(current_folder().mf_group.msg_cnt, c.count);
        EXPECT_EQ(cmd_line("copy * " + out, nullptr), 0);
        const std::string after = ScratchDir::read(out);
        ASSERT_TRUE(after.starts_with(before));
        const std::string added = after.substr(before.size());
        EXPECT_TRUE(added.starts_with("From ")) << added;
        EXPECT_EQ(added.find(delim), std::string::npos) << added;
        int separators = 0;
        for (size_t at = 0; at < added.size();) {
            const size_t end = std::min(added.find('\n', at), added.size() - 1) + 1;
            separators += is_from_line(std::string_view(added).substr(at, end - at), FK_STANDARD).has_value();
            at = end;
        }
        EXPECT_EQ(separators, c.count) << added;
        msg_folder* saved = open_folder_path(out, true, nullptr);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->mf_group.msg_cnt, 1 + c.count) << after;
        // Both folders leave their slots to the next case.
        for (msg_folder* open : {saved, source}) {
            if (open->mf_fd >= 0) ::close(open->mf_fd);
            open->mf_fd = -1;
            open->mf_flags = 0;
        }
    }
}

// Into a delimited folder every message goes between delimiter lines of
// its own, whatever folder it comes from.
TEST_F(SaveFile, MessagesSavedToADelimitedFolderAreEnclosed) {
    const std::string delim(msg_separator);
    const std::string old = delim + "Subject: old\n\nold body" + "\n" + delim;
    const struct {
        const char* name;
        std::string source;
        std::string from;  // the separator line a message of the source keeps
    } cases[] = {
        {"from-mailbox", mbox_of({"Subject: one", "Subject: two"}, "\nbody\n"), mbox_sep()},
        {"from-delimited", delim + "Subject: one\n\nbody\n" + delim + delim + "Subject: two\n\nbody", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.write(std::string("mmdf-") + c.name, old);
        ASSERT_NE(box.open(c.source, c.name), nullptr);
        EXPECT_EQ(cmd_line("copy * " + out, nullptr), 0);
        const std::string after = ScratchDir::read(out);
        EXPECT_EQ(after.substr(old.size()), delim + c.from + "Subject: one\nStatus: O\n\nbody\n" + delim +
                                                delim + c.from + "Subject: two\nStatus: O\n\nbody\n" + delim);
        msg_folder* saved = open_folder_path(out, true, nullptr);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->mf_group.msg_cnt, 3);
    }
}

// A replaced file keeps its inode: a program that opened it before the
// save (and waited for the lock) adds to the file that holds the saved
// messages, through a link too.
TEST_F(SaveFile, ReplacingKeepsTheFile) {
    const std::string link = dir.path() + "/link";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    for (const std::string& name : {target, link}) {
        SCOPED_TRACE(name);
        struct stat before_st {};
        ASSERT_EQ(::stat(target.c_str(), &before_st), 0);
        const int held = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(held, 0);
        EXPECT_EQ(cmd_line("save -f 1 " + name, nullptr), 0);
        const std::string late = "\n" + mbox_sep("late@x") + "Subject: late\n\nlate body\n";
        EXPECT_EQ(::write(held, late.data(), late.size()), static_cast<ssize_t>(late.size()));
        ::close(held);
        struct stat after_st {};
        ASSERT_EQ(::lstat(target.c_str(), &after_st), 0);
        EXPECT_EQ(after_st.st_ino, before_st.st_ino);
        const std::string after = ScratchDir::read(target);
        EXPECT_EQ(after.find("Subject: old"), std::string::npos) << after;
        EXPECT_NE(after.find("Subject: one"), std::string::npos) << after;
        EXPECT_TRUE(after.ends_with(late)) << after;
        struct stat link_st {};
        ASSERT_EQ(::lstat(link.c_str(), &link_st), 0);
        EXPECT_TRUE(S_ISLNK(link_st.st_mode));
    }
    // Nothing is left beside the file.
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2u);
}

TEST_F(SaveFile, AHeldLockIsWaitedFor) {
    const std::string tool = find_tool("dotlockfile");
    if (tool.empty()) GTEST_SKIP() << "dotlockfile is not installed";
    ASSERT_EQ(run_tool({tool, "-r", "0", "-l", target + ".lock"}, "").status, 0);
    // While the lock is held and the wait is short, the copy is refused and
    // the file stays as it was.
    ov_mbox_lock_settings().timeout = std::chrono::milliseconds(300);
    EXPECT_EQ(cmd_line("copy 1 " + target, nullptr), -1);
    EXPECT_EQ(ScratchDir::read(target), before);

    // With a long wait the copy goes in once the holder lets go.
    ov_mbox_lock_settings().timeout = std::chrono::milliseconds(60000);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::usleep(500000);
        const std::string lock = target + ".lock";
        ::execl(tool.c_str(), tool.c_str(), "-u", lock.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    EXPECT_EQ(cmd_line("copy 1 " + target, nullptr), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string after = ScratchDir::read(target);
    ASSERT_TRUE(after.starts_with(before));
    EXPECT_NE(after.find("Subject: one\n", before.size()), std::string::npos);
    struct stat st {};
    EXPECT_NE(::stat((target + ".lock").c_str(), &st), 0);
}

TEST_F(SaveFile, AFailedAppendLeavesTheFileAsItWas) {
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit low = old;
    // Room for a few bytes more than the file holds: the copy of a message
    // is cut short by the limit.
    low.rlim_cur = before.size() + 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    const int copied = cmd_line("save 1-2 " + target, nullptr);
    const int forced = cmd_line("save -f 1-2 " + target, nullptr);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(copied, -1);
    EXPECT_EQ(forced, -1);
    EXPECT_EQ(ScratchDir::read(target), before);
    // Nothing was marked saved, and nothing is left beside the file.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(current_folder().mf_msgs[static_cast<size_t>(i)].m_flags & SAVED);
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(SaveFile, SubjectNamesDropReplyMarkers) {
    ASSERT_NE(box.open(mbox_of({"Subject: Re: plans", "Subject: (Fwd) news", "From: c@x"}), "box2"),
              nullptr);
    EXPECT_EQ(cmd_line("save -q -s 1-3 " + dir.path(), nullptr), 0);
    for (const char* name : {"plans", "news", "mbox"}) {
        const std::string text = ScratchDir::read(dir.path() + "/" + name);
        EXPECT_TRUE(text.starts_with("From ")) << name;
    }
}

// A subject's encoded words are decoded before a name is made of it, and
// what they decode to is held to the same rules as plain text: a base name
// in the directory given, never a path out of it or a control byte.
TEST_F(SaveFile, SubjectNamesAreMadeOfTheDecodedSubject) {
    const struct {
        const char* subject;
        const char* name;
    } cases[] = {
        {"=?utf-8?q?meeting_notes?=", "meeting_notes"},
        {"=?us-ascii?b?Li4vLi4vZXRjL3Bhc3N3ZA==?=", "_._.._etc_passwd"},  // ../../etc/passwd
        {"=?utf-8?q?=2E=2E?=", "_."},
        {"=?utf-8?q?a=0Ab=1Bc=00d?=", "a_b_c_d"},
        {"=?utf-8?q?Re=3A_plans?=", "plans"},
        {"Re: =?utf-8?q?news?= =?utf-8?q?_today?=", "news_today"},
    };
    std::vector<std::string> headers;
    for (const auto& c : cases) headers.push_back(std::string("Subject: ") + c.subject);
    ASSERT_NE(box.open(mbox_of(headers), "box2"), nullptr);
    ScratchDir out;
    EXPECT_EQ(cmd_line("save -q -s * " + out.path(), nullptr), 0);
    std::set<std::string> want, got;
    for (const auto& c : cases) want.insert(c.name);
    for (const auto& e : std::filesystem::directory_iterator(out.path()))
        got.insert(e.path().filename().string());
    EXPECT_EQ(got, want);
    for (const auto& c : cases)
        EXPECT_TRUE(ScratchDir::read(out.path() + "/" + c.name).starts_with("From ")) << c.name;
}

// The closing report of "-s" says where the messages went: the one file,
// or the count of files and the directory they are in.
TEST_F(SaveFile, SubjectFilesAreReportedAsTheyWere) {
    ASSERT_NE(box.open(mbox_of({"Subject: a", "Subject: b", "Subject: c", "Subject: a"}), "box2"),
              nullptr);
    ScratchDir out;
    const std::string dir = abbrev_path(out.path());
    const struct {
        const char* list;
        std::string report;
    } cases[] = {
        {"1-3", "Saved 3 messages to 3 files in " + dir},
        {"1 4", "Appended 2 messages to " + dir + "/a"},
        {"2", "Appended 1 message to " + dir + "/b"},
        {"*", "Appended 4 messages to 3 files in " + dir},
    };
    for (const auto& c : cases) {
        box.gui().rec().printed.clear();
        EXPECT_EQ(cmd_line(std::string("save -s ") + c.list + " " + out.path(), nullptr), 0);
        EXPECT_TRUE(box.gui().rec().printed.ends_with("\n" + c.report + "\n"))
            << c.list << ":\n" << box.gui().rec().printed;
    }
}

}  // namespace
