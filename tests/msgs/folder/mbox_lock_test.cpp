#include "msgs/folder/mbox_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "general/report.h"
#include "shell/engine_state.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Holds an fcntl lock the way Python's standard library takes one (a
// classic whole-file lock): "ex" opens the file for writing and takes a
// write lock, "sh" opens it read-only and takes a read lock.  It says
// "locked" once it holds the lock, and lets go at the end of its input.
const char* const python_holder =
    "import fcntl, sys\n"
    "ex = sys.argv[2] == 'ex'\n"
    "f = open(sys.argv[1], 'r+' if ex else 'r')\n"
    "fcntl.lockf(f, fcntl.LOCK_EX if ex else fcntl.LOCK_SH)\n"
    "print('locked', flush=True)\n"
    "sys.stdin.read()\n";

// Tries the same lock once without waiting: exit status 0 when it got it.
const char* const python_probe =
    "import fcntl, sys\n"
    "ex = sys.argv[2] == 'ex'\n"
    "f = open(sys.argv[1], 'r+' if ex else 'r')\n"
    "try:\n"
    "    fcntl.lockf(f, (fcntl.LOCK_EX if ex else fcntl.LOCK_SH) | fcntl.LOCK_NB)\n"
    "except OSError:\n"
    "    sys.exit(1)\n";

// A program that runs until its input ends, started with pipes that no
// other child inherits.
class Holder {
public:
    explicit Holder(const std::vector<std::string>& argv) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2 failed");
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            execv(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~Holder() {
        let_go();
        if (from_ >= 0) close(from_);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    // The first line it wrote ("" when it ended without one).
    std::string first_line() {
        std::string line;
        char c;
        while (read(from_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    void let_go() {
        if (to_ >= 0) close(to_);
        to_ = -1;
        if (pid_ > 0) {
            int status;
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

// Runs `action` on another thread after `delay`; joins when destroyed.
class Later {
public:
    Later(std::chrono::milliseconds delay, std::function<void()> action)
        : thread_([delay, action = std::move(action)] {
              std::this_thread::sleep_for(delay);
              action();
          }) {}
    ~Later() { thread_.join(); }

private:
    std::thread thread_;
};

std::chrono::milliseconds since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

void age(const std::string& path, int seconds) {
    struct timespec times[2] = {};
    times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - seconds;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A process id no process has now.
pid_t dead_pid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status;
    waitpid(pid, &status, 0);
    return pid;
}

std::string kind_name(MboxLockKind kind) {
    switch (kind) {
        case MboxLockKind::Read:
            return "read";
        case MboxLockKind::Write:
            return "write";
        case MboxLockKind::Append:
            return "append";
    }
    return "?";
}

class MboxLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dotlockfile_ = find_tool("dotlockfile");
        python_ = find_tool("python3");
        if (dotlockfile_.empty() || python_.empty())
            GTEST_SKIP() << "needs dotlockfile (liblockfile-bin) and python3";
        box_ = dir_.write("inbox", "From a@b Thu Jan  1 00:00:00 2026\n\nbody\n");
        dot_ = box_ + ".lock";
    }

    int dotlockfile(const std::vector<std::string>& args) {
        std::vector<std::string> argv{dotlockfile_};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv, "").status;
    }
    // True when Python could take its kind of lock on the mailbox just now.
    bool python_gets(const char* how) {
        return run_tool({python_, "-c", python_probe, box_, how}, "").status == 0;
    }
    std::vector<std::string> python_holding(const char* how) {
        return {python_, "-c", python_holder, box_, how};
    }

    ScratchDir dir_;
    std::string dotlockfile_, python_, box_, dot_;
};

TEST_F(MboxLockTest, WaitsForTheDotLockOfDotlockfile) {
    struct Case {
        int release_after_ms;  // -1: never
        MailCode want;
    };
    for (const Case& c : {Case{300, MailCode::ok}, Case{-1, MailCode::busy}}) {
        SCOPED_TRACE(c.release_after_ms);
        GuiFake gui;
        ASSERT_EQ(dotlockfile({"-l", dot_}), 0);
        const auto start = Clock::now();
        std::optional<MailValue<MailboxLock>> r;
        {
            std::optional<Later> release;
            if (c.release_after_ms >= 0)
                release.emplace(std::chrono::milliseconds(c.release_after_ms), [&] {
                    dotlockfile({"-u", dot_});
                });
            r.emplace(
                mbox_lock_acquire(box_, MboxLockKind::Read, c.release_after_ms >= 0 ? 10s : 400ms));
        }
        EXPECT_EQ(r->code(), c.want);
        EXPECT_GE(since(start), 250ms);
        if (c.want == MailCode::ok) {
            ASSERT_TRUE(r->ok());
            EXPECT_TRUE(r->value().has_dot_lock());
            EXPECT_TRUE(gui.rec().boxes.empty());
        } else {
            EXPECT_FALSE(r->ok());
            EXPECT_LT(since(start), 3s);
            // Shown once, by the caller that reports it.
            EXPECT_TRUE(gui.rec().boxes.empty());
            EXPECT_EQ(mail_report(r->take_result()), -1);
            ASSERT_EQ(gui.rec().boxes.size(), 1u);
            EXPECT_EQ(gui.rec().boxes[0].level, MSG_WARNING);
            EXPECT_NE(gui.rec().boxes[0].text.find(box_ + " is locked"), std::string::npos)
                << gui.rec().boxes[0].text;
            // A live lock is never taken over, however long we waited.
            EXPECT_EQ(ScratchDir::read(dot_), "0\n");
            EXPECT_EQ(dotlockfile({"-u", dot_}), 0);
        }
    }
}

TEST_F(MboxLockTest, WaitsForTheFcntlLockOfAnotherProcess) {
    struct Case {
        const char* theirs;
        MboxLockKind ours;
        bool excluded;
    };
    const Case cases[] = {
        {"ex", MboxLockKind::Read, true},   {"ex", MboxLockKind::Write, true},
        {"ex", MboxLockKind::Append, true}, {"sh", MboxLockKind::Write, true},
        {"sh", MboxLockKind::Append, true}, {"sh", MboxLockKind::Read, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.theirs) + " against our " + kind_name(c.ours));
        GuiFake gui;
        Holder holder(python_holding(c.theirs));
        ASSERT_EQ(holder.first_line(), "locked");

        std::optional<MailValue<MailboxLock>> r(mbox_lock_acquire(box_, c.ours, 200ms));
        EXPECT_EQ(r->code(), c.excluded ? MailCode::busy : MailCode::ok);
        // Giving up leaves no lock file behind.
        if (c.excluded) {
            EXPECT_FALSE(exists(dot_));
        }
        r.reset();
        if (!c.excluded) continue;

        const auto start = Clock::now();
        {
            Later release(300ms, [&] { holder.let_go(); });
            r.emplace(mbox_lock_acquire(box_, c.ours, 10s));
        }
        EXPECT_EQ(r->code(), MailCode::ok);
        EXPECT_GE(since(start), 250ms);
    }
}

// Programs that lock with flock alone (flock(1) here) are waited for as
// the fcntl lockers are, and see our lock.
TEST_F(MboxLockTest, WaitsForTheFlockOfAnotherProcess) {
    const std::string flock_tool = find_tool("flock");
    if (flock_tool.empty()) GTEST_SKIP() << "needs flock (util-linux)";
    struct Case {
        const char* theirs;
        MboxLockKind ours;
        bool excluded;
    };
    const Case cases[] = {
        {"-x", MboxLockKind::Read, true},   {"-x", MboxLockKind::Write, true},
        {"-x", MboxLockKind::Append, true}, {"-s", MboxLockKind::Write, true},
        {"-s", MboxLockKind::Append, true}, {"-s", MboxLockKind::Read, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.theirs) + " against our " + kind_name(c.ours));
        Holder holder({flock_tool, c.theirs, box_, find_tool("sh"), "-c", "echo locked; cat >/dev/null"});
        ASSERT_EQ(holder.first_line(), "locked");
        std::optional<MailValue<MailboxLock>> r(mbox_lock_acquire(box_, c.ours, 200ms));
        EXPECT_EQ(r->code(), c.excluded ? MailCode::busy : MailCode::ok);
        if (c.excluded) {
            EXPECT_FALSE(exists(dot_));
        } else {
            // While we hold it, flock's exclusive lock cannot be had.
            EXPECT_NE(run_tool({flock_tool, "-n", "-x", box_, find_tool("true")}, "").status, 0);
        }
        r.reset();
        if (!c.excluded) continue;
        const auto start = Clock::now();
        {
            Later release(300ms, [&] { holder.let_go(); });
            r.emplace(mbox_lock_acquire(box_, c.ours, 10s));
        }
        EXPECT_EQ(r->code(), MailCode::ok);
        EXPECT_GE(since(start), 250ms);
        const char* probe = c.ours == MboxLockKind::Read ? "-x" : "-s";
        EXPECT_NE(run_tool({flock_tool, "-n", probe, box_, find_tool("true")}, "").status, 0);
    }
}

TEST_F(MboxLockTest, OthersSeeOurLock) {
    for (MboxLockKind kind : {MboxLockKind::Read, MboxLockKind::Write, MboxLockKind::Append}) {
        SCOPED_TRACE(kind_name(kind));
        {
            MailValue<MailboxLock> r = mbox_lock_acquire(box_, kind, 1s);
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(ScratchDir::read(dot_), std::to_string(getpid()) + "\n");
            EXPECT_NE(dotlockfile({"-l", "-r", "0", dot_}), 0);
            EXPECT_FALSE(python_gets("ex"));
            EXPECT_EQ(python_gets("sh"), kind == MboxLockKind::Read);
        }
        EXPECT_FALSE(exists(dot_));
        EXPECT_TRUE(python_gets("ex"));
        EXPECT_EQ(dotlockfile({"-l", "-r", "0", dot_}), 0);
        EXPECT_EQ(dotlockfile({"-u", dot_}), 0);
    }
}

TEST_F(MboxLockTest, TakesOverStaleLockFiles) {
    const std::string dead = std::to_string(dead_pid()) + "\n";
    const std::string alive = std::to_string(getppid()) + "\n";  // another living process
    // A lock file of our own process id was left by a lock of ours: it is
    // taken over at once, never waited for.
    const std::string ours = std::to_string(getpid()) + "\n";
    struct Case {
        std::string text;
        int age_seconds;
        bool stale;
    };
    const Case cases[] = {
        {dead, 0, true},        {" " + dead, 10, true},
        {"0\n", 301, true},     {alive, 301, true},
        {"", 400, true},        {ours, 0, true},
        {" " + ours, 0, true},  {"0\n", 200, false},
        {alive, 0, false},      {"junk\n", 0, false},
        {dead + "x", 0, false}, {"99999999999\n", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" aged " + std::to_string(c.age_seconds));
        GuiFake gui;
        dir_.write("inbox.lock", c.text);
        age(dot_, c.age_seconds);
        MailValue<MailboxLock> r = mbox_lock_acquire(box_, MboxLockKind::Write, 150ms);
        if (c.stale) {
            EXPECT_TRUE(r.ok());
            EXPECT_EQ(ScratchDir::read(dot_), ours);
            r->release();
            EXPECT_FALSE(exists(dot_));
        } else {
            EXPECT_EQ(r.code(), MailCode::busy);
            EXPECT_EQ(ScratchDir::read(dot_), c.text);
        }
    }

    // The lock file of a process that ended, as dotlockfile records it.
    ASSERT_EQ(unlink(dot_.c_str()), 0);
    ASSERT_EQ(
        run_tool({"/bin/sh", "-c", "\"$1\" -l -p \"$2\"; :", "sh", dotlockfile_, dot_}, "").status,
        0);
    ASSERT_NE(ScratchDir::read(dot_), "0\n");
    MailValue<MailboxLock> r = mbox_lock_acquire(box_, MboxLockKind::Read, 150ms);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(ScratchDir::read(dot_), ours);
}

TEST_F(MboxLockTest, ReleasesOnEveryPath) {
    // An exception thrown while the lock is held.
    EXPECT_THROW(
        {
            MailValue<MailboxLock> r = mbox_lock_acquire(box_, MboxLockKind::Write, 1s);
            ASSERT_TRUE(r.ok());
            throw std::runtime_error("while locked");
        },
        std::runtime_error);
    EXPECT_FALSE(exists(dot_));
    EXPECT_TRUE(python_gets("ex"));

    // Moved on, released once, early, and again by the destructor.
    {
        MailValue<MailboxLock> r = mbox_lock_acquire(box_, MboxLockKind::Write, 1s);
        ASSERT_TRUE(r.ok());
        MailboxLock moved = std::move(*r);
        EXPECT_TRUE(exists(dot_));
        EXPECT_FALSE(python_gets("ex"));
        const int fd = moved.fd();
        moved.release();
        EXPECT_EQ(moved.fd(), -1);
        EXPECT_EQ(fcntl(fd, F_GETFD), -1);
        EXPECT_FALSE(exists(dot_));
        EXPECT_TRUE(python_gets("ex"));
    }

    // A lock file that another program made after ours was removed stays.
    {
        MailValue<MailboxLock> r = mbox_lock_acquire(box_, MboxLockKind::Write, 1s);
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(unlink(dot_.c_str()), 0);
        ASSERT_EQ(dotlockfile({"-l", dot_}), 0);
    }
    EXPECT_EQ(ScratchDir::read(dot_), "0\n");
    EXPECT_TRUE(python_gets("ex"));
}

// A wait for a lock another holds runs the front end's blocking hook
// between its pauses (at most 100 ms each) as long as it waits; the hook
// lets the lock go after 5 calls, and the wait then gets it.
TEST_F(MboxLockTest, AWaitRunsTheBlockingHookTillTheLockIsFree) {
    for (const bool dot_lock : {false, true}) {
        SCOPED_TRACE(dot_lock ? "the lock file of dotlockfile" : "the fcntl lock of Python");
        GuiFake gui;
        std::optional<Holder> holder;
        if (dot_lock) {
            ASSERT_EQ(dotlockfile({"-l", dot_}), 0);
        } else {
            holder.emplace(python_holding("ex"));
            ASSERT_EQ(holder->first_line(), "locked");
        }
        gui.rec().on_blocking_hook = [&] {
            if (gui.rec().blocking_hooks != 5) return;
            if (dot_lock)
                (void)unlink(dot_.c_str());
            else
                holder->let_go();
        };
        MailValue<MailboxLock> r = mbox_lock_acquire(box_, MboxLockKind::Write, 60s);
        EXPECT_EQ(r.code(), MailCode::ok) << r.result().text();
        EXPECT_GE(gui.rec().blocking_hooks, 5);
    }
}

TEST_F(MboxLockTest, StopRequestEndsTheWait) {
    GuiFake gui;
    ASSERT_EQ(dotlockfile({"-l", dot_}), 0);
    ov_engine().engine_flags |= EF_STOP;
    const auto start = Clock::now();
    MailValue<MailboxLock> r = mbox_lock_acquire(box_, MboxLockKind::Read, 10s);
    EXPECT_EQ(r.code(), MailCode::interrupted);
    EXPECT_LT(since(start), 1s);
    EXPECT_TRUE(gui.rec().boxes.empty());
    EXPECT_EQ(mail_report(r.take_result()), -1);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_NE(gui.rec().boxes[0].text.find(box_), std::string::npos);
    EXPECT_EQ(ScratchDir::read(dot_), "0\n");
}

TEST_F(MboxLockTest, MissingFile) {
    GuiFake gui;
    const std::string gone = dir_.path() + "/none";
    for (MboxLockKind kind : {MboxLockKind::Read, MboxLockKind::Write}) {
        MailValue<MailboxLock> r = mbox_lock_acquire(gone, kind, 100ms);
        EXPECT_EQ(r.code(), MailCode::missing);
        EXPECT_EQ(r.result().error_number(), ENOENT);
        EXPECT_FALSE(exists(gone + ".lock"));
    }
    EXPECT_TRUE(gui.rec().boxes.empty());

    MailValue<MailboxLock> r = mbox_lock_acquire(gone, MboxLockKind::Append, 100ms);
    ASSERT_TRUE(r.ok());
    struct stat st {};
    ASSERT_EQ(stat(gone.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(write(r->fd(), "x\n", 2), 2);
    EXPECT_EQ(ScratchDir::read(gone), "x\n");
}

TEST_F(MboxLockTest, RefreshTouchesTheLockFile) {
    MailValue<MailboxLock> r = mbox_lock_acquire(box_, MboxLockKind::Write, 1s);
    ASSERT_TRUE(r.ok());
    age(dot_, 290);
    r->refresh();
    struct stat st {};
    ASSERT_EQ(stat(dot_.c_str(), &st), 0);
    EXPECT_LT(std::time(nullptr) - st.st_mtime, 5);
}

// A rewrite renames the new folder over the old one while holding the lock:
// a waiter then gets the new file, never the replaced one.
TEST_F(MboxLockTest, WaiterFollowsARenamedRewrite) {
    MailValue<MailboxLock> writer = mbox_lock_acquire(box_, MboxLockKind::Write, 1s);
    ASSERT_TRUE(writer.ok());
    const std::string fresh = dir_.path() + "/inbox.new";
    std::optional<MailValue<MailboxLock>> reader;
    {
        Later rewrite(200ms, [&] {
            dir_.write("inbox.new", "rewritten\n");
            rename(fresh.c_str(), box_.c_str());
            writer->release();
        });
        reader.emplace(mbox_lock_acquire(box_, MboxLockKind::Read, 10s));
    }
    ASSERT_TRUE(reader->ok());
    char buf[32] = {};
    ASSERT_EQ(read(reader->value().fd(), buf, sizeof buf - 1), 10);
    EXPECT_STREQ(buf, "rewritten\n");
    EXPECT_TRUE(reader->value().has_dot_lock());
}

// In a directory that takes no new file from us the fcntl lock is held
// alone, a live lock file there is still waited for, and a stale one that
// cannot be removed is passed over.  Run in a child as another user when we
// are root (root may write anywhere); otherwise the directory is made
// read-only.
TEST_F(MboxLockTest, DirectoryWithoutRoomForALockFile) {
    enum Outcome { fcntl_alone = 10, with_dot_lock, timed_out, other };
    struct Case {
        std::string existing;  // the lock file found there; empty: none
        Outcome want;
    };
    const Case cases[] = {
        {"", fcntl_alone},
        {"0\n", timed_out},
        {std::to_string(dead_pid()) + "\n", fcntl_alone},
    };
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(box_.c_str(), 0666), 0);
    const bool root = geteuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("lock file \"" + c.existing + "\"");
        if (!c.existing.empty()) dir_.write("inbox.lock", c.existing);
        if (!root) {
            ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
        }
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(other);
            MailValue<MailboxLock> r = mbox_lock_acquire(box_, MboxLockKind::Write, 150ms);
            if (r.code() == MailCode::busy) _exit(timed_out);
            if (r.code() != MailCode::ok) _exit(other);
            _exit(r->has_dot_lock() ? with_dot_lock : fcntl_alone);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!root) {
            ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.want);
        EXPECT_EQ(exists(dot_), !c.existing.empty());
        if (!c.existing.empty()) {
            EXPECT_EQ(ScratchDir::read(dot_), c.existing);
        }
        unlink(dot_.c_str());
    }
}

}  // namespace
