/*
 * Checks how failures of the mail layer are carried and shown: a MailResult gathers texts and a
 * code while work goes on, and nothing reaches the user until mail_report or mail_show is called.
 * The first tests use the result types alone. The Boundary tests then run real folder commands,
 * with each failing case in a forked child, because a lock wait, a file-size limit or a changed
 * user id must not touch the test program. The child sends its status, reports and printed text
 * back through a pipe.
 */
#include "msgs/mime/mail_result.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "general/report.h"
#include "msgs/cmds/folder_cmd.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/encode/uucode.h"
#include "msgs/folder/mbox_lock.h"
#include "msgs/folder/msg_flags.h"
#include "msgs/folder_fixture.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/init.h"
#include "shell/paths.h"
#include "shell/quit.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

using namespace std::chrono_literals;

// The form in which a MSG_SYS_ERROR text is expected: the message, a colon, the system's words for
// the error number, and a full stop.
std::string sys_text(const std::string& text, int err) {
    return text + ": " + std::strerror(err) + ".";
}

TEST(MailResult, ReportShowsEveryTextInOrderAndGivesTheStatus) {
    struct Case {
        const char* name;
        // A function and not a finished result, so that it is built while the case's own GuiFake
        // is there to catch a box shown too early.
        std::function<MailResult()> make;
        int status;
        std::vector<GuiRecord::Box> boxes;
        std::string printed;
    };
    // The status follows the code, not the number of boxes. A cancelled action gives -1 with no
    // box, while a failure turned into a warning still shows its box and gives 0. Notes are
    // printed and open no box.
    const std::vector<Case> cases = {
        {"a success", [] { return MailResult(); }, 0, {}, ""},
        {"a failure the user caused", [] { return MailResult(MailCode::cancelled); }, -1, {}, ""},
        {"a system error",
         [] {
             return mail_failure(MailCode::system, ENOSPC, MSG_SYS_ERROR, "cannot write %s", "f");
         },
         -1,
         {{MSG_SYS_ERROR, sys_text("cannot write f", ENOSPC)}},
         ""},
        {"a warning, then the failure and a note",
         [] {
             MailResult r = mail_failure(MailCode::busy, 0, MSG_WARNING, "first");
             // Takes the failure out of the first result but keeps its text, so the -1 of this
             // case comes from the second one.
             r.as_warning();
             r.add(mail_failure(MailCode::system, EIO, MSG_SYS_ERROR, "second"));
             r.note("where it is: %d\n", 7);
             return r;
         },
         -1,
         {{MSG_WARNING, "first"}, {MSG_SYS_ERROR, sys_text("second", EIO)}},
         "where it is: 7\n"},
        {"a success that went past a failure",
         [] {
             MailResult r;
             r.add(std::move(mail_failure(MailCode::missing, 0, MSG_ERROR, "gone").as_warning()));
             return r;
         },
         0,
         {{MSG_ERROR, "gone"}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiFake gui;
        MailResult r = c.make();
        EXPECT_TRUE(gui.rec().boxes.empty()) << "shown before it was reported";
        EXPECT_EQ(mail_report(std::move(r)), c.status);
        // Must stop the case when the counts differ, since the loop below indexes the shown boxes.
        ASSERT_EQ(gui.rec().boxes.size(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(gui.rec().boxes[i].level, c.boxes[i].level) << i;
            EXPECT_EQ(gui.rec().boxes[i].text, c.boxes[i].text) << i;
        }
        EXPECT_EQ(gui.rec().printed, c.printed);
    }
}

// Adding a result appends its texts, but the code and error number stay those of the first
// failure. Here busy with number 0 wins over the later EIO, and the text holds both lines in
// order.
TEST(MailResult, CombinedResultsKeepTheFirstFailure) {
    MailResult r;
    r.add(MailResult());
    EXPECT_TRUE(r.ok());
    r.add(mail_failure(MailCode::busy, 0, MSG_WARNING, "locked"));
    r.add(mail_failure(MailCode::system, EIO, MSG_SYS_ERROR, "later"));
    EXPECT_EQ(r.code(), MailCode::busy);
    EXPECT_EQ(r.error_number(), 0);
    EXPECT_EQ(r.text(), "locked\n" + sys_text("later", EIO));
    // Recoding changes only the code; both reports stay. Turning the result into a warning then
    // makes it ok, again without losing a report.
    r.recode(MailCode::partial);
    EXPECT_EQ(r.code(), MailCode::partial);
    EXPECT_EQ(r.reports().size(), 2u);
    r.as_warning();
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.reports().size(), 2u);
}

// What was shown before a question is not shown again with the outcome.
TEST(MailResult, ShownBeforeAQuestionIsShownOnce) {
    GuiFake gui;
    MailResult r = mail_failure(MailCode::busy, 0, MSG_WARNING, "%s is locked", "box");
    // Showing uses up the texts but not the code, so the later mail_report still gives -1 and
    // opens no second box.
    mail_show(r);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(r.code(), MailCode::busy);
    EXPECT_EQ(mail_report(std::move(r)), -1);
    EXPECT_EQ(gui.rec().boxes.size(), 1u);
}

TEST(MailValue, HoldsTheValueOrTheFailure) {
    // A value may come with a warning: the code is ok, and the text is still there for the caller
    // to show.
    MailValue<int> five(5,
                        std::move(mail_failure(MailCode::busy, 0, MSG_WARNING, "w").as_warning()));
    EXPECT_TRUE(five.ok());
    EXPECT_EQ(five.value(), 5);
    EXPECT_EQ(five.code(), MailCode::ok);
    EXPECT_EQ(five.result().text(), "w");
    // Built from a failure alone, it holds no value, and take_result hands on the error number
    // with the rest.
    MailValue<int> none(mail_failure(MailCode::missing, ENOENT, MSG_SYS_ERROR, "x"));
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(none.code(), MailCode::missing);
    EXPECT_EQ(none.take_result().error_number(), ENOENT);
}

// A folder file of ten messages in a directory of its own.
struct Scene {
    ScratchDir dir;
    std::string box;
    // A message takes about 152 bytes and the file about 1520. The size limits in the cases below
    // rely on this: 600 is too small for the nine messages left after a deletion, and 100 for a
    // single saved one.
    Scene() {
        std::string text;
        for (int i = 1; i <= 10; ++i)
            text +=
                "From sender@example.com Mon Jan  1 09:00:00 2024\nFrom: s@example.com\n"
                "Subject: message " +
                std::to_string(i) + "\n\nBody of message " + std::to_string(i) +
                ", long enough to need some room on the disk.\n\n";
        box = dir.write("box", text);
    }
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }
};

// For use in the child, where a failed gtest check would not reach the parent. The exit status
// tells which step went wrong, and _exit leaves out the exit handlers inherited from the test
// program.
void run_or_fail(const std::string& line) {
    if (cmd_line(line, nullptr) != 0) _exit(90);
}

// A dot-lock of a living program (the test's own process) on `file`.
void hold_lock(const std::string& file) {
    // Called in the child, so getppid names the test process, which lives until the child ends;
    // the lock can't pass for one left by a dead program. O_EXCL makes the call fail if the lock
    // file is already there.
    const int fd = open((file + ".lock").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    const std::string pid = std::to_string(getppid()) + "\n";
    if (fd < 0 || write(fd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) _exit(91);
    close(fd);
}

void limit_file_size(rlim_t bytes) {
    // The default action of SIGXFSZ would kill the child. With the signal ignored, the write that
    // passes the limit fails with EFBIG, the error the cases expect to see reported.
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(92);
}

struct Outcome {
    // The value 99 stands for a run that itself went wrong; the reason is then in the reports.
    int status = 0;
    std::vector<std::string> reports;  // the texts reported, in order
    std::string printed;
};

// Runs `setup` and then the command `line` in a child process, so that the
// user id, size limit or lock a case takes stays with it.
Outcome run_in_child(const Scene& scene, const std::function<void(const Scene&)>& setup,
                     const std::string& line) {
    // The child's message is the status and a newline, then each report ended by \x1e, then \x1f
    // and the printed text. These control characters mark the parts because a report may itself
    // hold newlines.
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {99, {"no pipe"}, ""};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        GuiFake gui;
        setup(scene);
        // Drops what the setup showed, so that only the command's own reports are sent.
        gui.rec() = GuiRecord{};
        std::string out = std::to_string(cmd_line(line, nullptr)) + "\n";
        for (const GuiRecord::Box& b : gui.rec().boxes) out += b.text + '\x1e';
        out += '\x1f' + gui.rec().printed;
        (void)!write(pipe_fds[1], out.data(), out.size());
        // Leaves at once, so the child doesn't go on to run the rest of the tests as a second copy
        // of the program.
        _exit(0);
    }
    // The parent has to close its own write end, or the read below would never come to the end of
    // the data.
    close(pipe_fds[1]);
    std::string got;
    char buf[4096];
    // Read to the end before waiting: a child with more output than the pipe holds would otherwise
    // block in write while the parent waits for it.
    for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    const size_t nl = got.find('\n');
    const size_t end = got.find('\x1f');
    // A setup that left through _exit(90) or a later number, a crash, or a message without its
    // marks all end here, and can't be taken for an outcome of the command.
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0 || nl == std::string::npos ||
        end == std::string::npos)
        return {99, {"the child ended with " + std::to_string(wait_status)}, got};
    Outcome out;
    out.status = std::stoi(got.substr(0, nl));
    // For "-1", a newline, "foo", \x1e and \x1f, nl is 2 and end is 7. The loop takes "foo" from 3
    // to 6 and moves to 7, where it stops; with no reports it starts at end and takes nothing.
    for (size_t at = nl + 1; at < end;) {
        const size_t sep = got.find('\x1e', at);
        out.reports.push_back(got.substr(at, sep - at));
        at = sep + 1;
    }
    out.printed = got.substr(end + 1);
    return out;
}

// Registers the commands and sets up the engine in the test process; the forked children inherit
// this state, so a case needs only its own setup.
class Boundary : public testing::Test {
protected:
    void SetUp() override {
        register_folder_cmd_commands();
        register_quit_commands();
        register_msg_flags_commands();
        msgs_install();
        register_folder_cmds();
        // As a script drives it: no questions.
        ov_engine().engine_flags |= EF_INTERACTIVE | EF_NOT_TTY;
        init_state().mailbox_path = scene.path("inbox");
        ASSERT_EQ(set_var("folder", "=", scene.dir.path()), 0);
        // Short, so that the locked cases end soon. It is also the 0.2 seconds that the expected
        // lock messages name.
        ov_mbox_lock_settings().timeout = 200ms;
    }
    GuiFake gui;
    Scene scene;
};

// Every failure a command meets in the folder layer is shown once, by the
// command, as its only report, and the command's status is -1.
TEST_F(Boundary, AFailureIsShownOnceAndTheStatusIsMinusOne) {
    struct Case {
        const char* name;
        std::function<void(const Scene&)> setup;  // in the child, before the command
        // The command and its expected message are functions of the scene, because its directory
        // is known only once the case runs.
        std::function<std::string(const Scene&)> line;
        std::function<std::string(const Scene&)> message;
    };
    const auto nothing = [](const Scene&) {};
    // Marks a message as deleted, so that the update which follows has a change to write back.
    const auto open_and_delete = [](const Scene& s) {
        run_or_fail("folder " + s.box);
        run_or_fail("flags +D 1");
    };
    const std::vector<Case> cases = {
        {"a missing folder", nothing, [](const Scene& s) { return "folder " + s.path("nosuch"); },
         [](const Scene& s) {
             return sys_text(catalogue_text(24309, s.path("nosuch").c_str()), ENOENT);
         }},
        {"an unreadable folder file",
         [](const Scene& s) {
             // The directory must be open to others, or nobody would be stopped there and not at
             // the file. Both modes are changed while the child still owns them, and the group is
             // given up before the user, since setgid would no longer be allowed afterwards.
             if (chmod(s.box.c_str(), 0) != 0 || chmod(s.dir.path().c_str(), 0755) != 0) _exit(93);
             // Root reads every file: the case runs as nobody.
             if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(94);
         },
         [](const Scene& s) { return "folder " + s.box; },
         [](const Scene& s) { return sys_text(catalogue_text(24309, s.box.c_str()), EACCES); }},
        {"a folder locked by another program", [](const Scene& s) { hold_lock(s.box); },
         [](const Scene& s) { return "folder " + s.box; },
         [](const Scene& s) { return catalogue_text(27500, s.box.c_str(), 0.2); }},
        {"a write-back locked out by another program",
         [&](const Scene& s) {
             // The folder is opened before the lock is taken; the other way round, the folder
             // command of the setup would be the one to meet the lock.
             open_and_delete(s);
             hold_lock(s.box);
         },
         [](const Scene&) { return std::string("update"); },
         [](const Scene& s) { return catalogue_text(27500, s.box.c_str(), 0.2); }},
        {"a write-back over the file-size limit",
         [&](const Scene& s) {
             open_and_delete(s);
             limit_file_size(600);
         },
         [](const Scene&) { return std::string("update"); },
         [](const Scene& s) {
             // One catalogue text is put inside the other, with the path shortened by abbrev_path,
             // and the system's reason follows.
             return sys_text(
                 catalogue_text(24201, abbrev_path(s.box).c_str(), catalogue_text(24203).c_str()),
                 EFBIG);
         }},
        {"a save over the file-size limit",
         [](const Scene& s) {
             run_or_fail("folder " + s.box);
             limit_file_size(100);
         },
         [](const Scene& s) { return "save 1 " + s.path("saved"); },
         [](const Scene&) { return sys_text(catalogue_text(26659), EFBIG); }},
        {"a decoded file over the file-size limit",
         [](const Scene& s) {
             // The encoded file is written and opened before the limit is set. Only the decoded
             // file, 4000 bytes against a limit of 1000, then runs into it.
             uu_encode_state enc;
             enc.name = "big.bin";
             std::string text;
             (void)uu_encode_block(std::string(4000, 'x'), text, "\n", enc);
             (void)uu_encode_block({}, text, "\n", enc);
             const std::string uu = s.dir.write(
                 "uu", "From a@example.com Mon Jan  1 09:00:00 2024\nSubject: file\n\n" + text);
             run_or_fail("folder " + uu);
             if (set_var("detach_dir", "=", s.dir.path()) != 0) _exit(95);
             limit_file_size(1000);
         },
         [](const Scene&) { return std::string("uudecode 1"); },
         [](const Scene&) { return sys_text(catalogue_text(26659), EFBIG); }},
        {"a folder that changed while its new mail was loaded",
         [&](const Scene& s) {
             open_and_delete(s);
             // New mail to load, and a lock to wait for: while the update
             // waits, another program cuts the file short.
             const int fd = open(s.box.c_str(), O_WRONLY | O_APPEND);
             const std::string more =
                 "From x@example.com Tue Jan  2 09:00:00 2024\nSubject: new\n\nnew\n";
             if (fd < 0 || write(fd, more.data(), more.size()) < 0) _exit(96);
             close(fd);
             hold_lock(s.box);
             // Longer than the 300 ms the thread sleeps; with the fixture's 200 ms the update
             // would give up on the lock before the file is cut.
             ov_mbox_lock_settings().timeout = 10s;
             // The file is cut to 10 bytes before the lock goes, so the update finds it changed as
             // soon as it gets the lock. The path is copied into the thread, which runs on after
             // the setup returns, and _exit ends it with the child.
             std::thread([box = s.box] {
                 std::this_thread::sleep_for(300ms);
                 (void)truncate(box.c_str(), 10);
                 (void)unlink((box + ".lock").c_str());
             }).detach();
         },
         [](const Scene&) { return std::string("update"); },
         [](const Scene& s) { return catalogue_text(24035, s.box.c_str()); }},
        {"an undigest into a file another program holds locked",
         [](const Scene& s) {
             run_or_fail("folder " + s.box);
             // The lock is on the file to be written, not on the open folder, so the message has
             // to name the target.
             hold_lock(s.path("digest"));
         },
         [](const Scene& s) { return "undigest 1 " + s.path("digest"); },
         [](const Scene& s) { return catalogue_text(27500, s.path("digest").c_str(), 0.2); }},
        {"an undigest over the file-size limit",
         [](const Scene& s) {
             std::string digest =
                 "From list@example.org Mon Jan  1 09:00:00 2024\nFrom: list@example.org\n"
                 "Subject: Digest\n\nTopics\n\n------------------------------\n\n";
             // Three bodies of 200 characters go past the limit of 300 before the headers are
             // counted, while the digest itself is written before the limit applies.
             for (const char* who : {"ann", "bob", "carol"})
                 digest += std::string("From: ") + who + "@example.com\nSubject: " + who + "\n\n" +
                           std::string(200, 'x') + "\n\n------------------------------\n\n";
             run_or_fail("folder " + s.dir.write("digests", digest + "End of Digest\n"));
             limit_file_size(300);
         },
         [](const Scene& s) { return "undigest 1 " + s.path("split"); },
         [](const Scene&) { return catalogue_text(23957); }},
        {"a merge of a folder of another kind",
         [](const Scene& s) {
             // The open folder starts its messages with "From " lines, the other sets them off by
             // lines of four \1 characters. The merge has to refuse the second kind by name.
             run_or_fail("folder " + s.box);
             (void)s.dir.write("delimited", "\1\1\1\1\nSubject: d\n\nbody\n\1\1\1\1\n");
         },
         [](const Scene& s) { return "merge " + s.path("delimited"); },
         [](const Scene& s) { return catalogue_text(24009, s.path("delimited").c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case: the child's changes to modes, contents and lock files are on
        // the disk and would still be there for the next one.
        Scene s;
        const Outcome out = run_in_child(s, c.setup, c.line(s));
        EXPECT_EQ(out.status, -1) << out.printed;
        // Comparing the whole list catches a failure shown twice, or by two layers, as well as a
        // wrong text.
        EXPECT_EQ(out.reports, std::vector<std::string>{c.message(s)}) << out.printed;
    }
}

// An empty directory folder has nothing to load, and that is no failure.
TEST_F(Boundary, AnEmptyDirectoryFolderOpensWithoutAWord) {
    const std::string dir = scene.path("empty.d");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    // Clears what SetUp may have shown. The command can run in the test process itself, as this
    // case takes no lock, limit or user id.
    gui.rec() = GuiRecord{};
    EXPECT_EQ(cmd_line("folder " + dir, nullptr), 0);
    EXPECT_EQ(reported(gui), "");
}

}  // namespace
