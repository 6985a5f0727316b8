// Programs started under the windows, and the disk-space check.
#include "wingui/frames/guiexec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "compat/process.h"
#include "support/gui_fake.h"
#include "support/in_directory.h"
#include "support/outside_tool.h"

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> texts(const GuiRecord& r) {
    std::vector<std::string> out;
    for (const GuiRecord::Box& b : r.boxes) out.push_back(b.text);
    return out;
}

// Names as a message may bring them: each stays one argument, and nothing
// in it is a command.
const std::vector<std::string> hostile_names = {"a;touch pwned", "$(touch pwned)", "`touch pwned`",
                                                "b c", "d|touch pwned", "-rf"};

TEST(GuiExec, NamesFromAMessageStayOneArgument) {
    GuiFake gui;
    ScratchDir dir;
    InDirectory in(dir.path());
    strvec words = {"-wait", "touch", "--"};
    for (const std::string& n : hostile_names) words.emplace_back(n);
    EXPECT_EQ(window_exec_program(words), 0);
    for (const std::string& n : hostile_names) EXPECT_TRUE(exists(n)) << n;
    EXPECT_FALSE(exists("pwned"));
    EXPECT_FALSE(exists("a"));
    EXPECT_TRUE(gui.rec().boxes.empty());
}

// What the system is asked to run, as strace sees it: the program itself
// with its words, and no shell anywhere.
TEST(GuiExec, NoShellIsStarted) {
    const std::string strace = find_tool("strace");
    if (strace.empty()) GTEST_SKIP() << "strace is not installed";
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    ScratchDir dir;
    const std::string log = dir.path() + "/execve.log";
    // The traced run is that one test, whatever shard or order this run
    // was given; the leak check of a sanitizer build cannot work under a
    // tracer and stays off in it.
    const ToolRun run = run_tool({strace, "-f", "-qq", "-e", "trace=execve", "-o", log, find_tool("env"),
                                  "-u", "GTEST_TOTAL_SHARDS", "-u", "GTEST_SHARD_INDEX", "-u",
                                  "GTEST_SHUFFLE", "-u", "GTEST_RANDOM_SEED",
                                  "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1", self,
                                  "--gtest_filter=GuiExec.NamesFromAMessageStayOneArgument"},
                                 "");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string traced = ScratchDir::read(log);
    ASSERT_NE(traced.find("touch\", \"--\", \"a;touch pwned\", \"$(touch pwned)\""), std::string::npos)
        << traced;
    EXPECT_EQ(traced.find("/bin/sh"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("\"sh\", \"-c\""), std::string::npos) << traced;
}

TEST(GuiExec, AProgramNotWaitedForRunsAndLeavesNothingBehind) {
    GuiFake gui;
    ScratchDir dir;
    const std::string source = dir.write("source", "every byte\n");
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The program writes into the pipe; the read ends when it has written
    // all and gone, so nothing here waits for a time.
    ASSERT_EQ(window_exec_program({"sh", "-iconic", "cp", source, fifo}), 0);
    EXPECT_EQ(ScratchDir::read(fifo), "every byte\n");
    int status = 0;
    errno = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "no child of ours is left to wait for";
    EXPECT_EQ(errno, ECHILD);
    EXPECT_TRUE(gui.rec().calls_named("wait_cursor").empty()) << "nothing waited for it";
}

// "-wait" keeps the wait cursor up until the program ends, and the windows
// keep going meanwhile: here the program can only end once the blocking
// hook ran.
TEST(GuiExec, WaitingPumpsThroughTheBlockingHook) {
    GuiFake gui;
    ScratchDir dir;
    const std::string fifo = dir.path() + "/fifo";
    const std::string out = dir.path() + "/out";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const process_blocking_hook before = process_set_blocking_hook(gui_blocking_hook);
    bool written = false;
    gui.rec().on_blocking_hook = [&] {
        if (written) return;
        written = true;
        std::ofstream(fifo) << "pumped\n";
    };
    EXPECT_EQ(window_exec_program({"-wait", "cp", fifo, out}), 0);
    (void)process_set_blocking_hook(before);
    EXPECT_EQ(ScratchDir::read(out), "pumped\n");
    std::vector<std::string> order;
    for (const GuiCall& c : gui.rec().calls)
        if (c.name == "wait_cursor" || c.name == "blocking_hook")
            if (order.empty() || order.back() != c.text()) order.push_back(c.text());
    EXPECT_EQ(order, (std::vector<std::string>{"wait_cursor(\"on\")", "blocking_hook()",
                                               "wait_cursor(\"off\")"}));
}

TEST(GuiExec, WhatCannotStartIsReportedWithItsError) {
    GuiFake gui;
    ScratchDir dir;
    const std::string plain = dir.write("plain", "not a program\n");
    const struct {
        strvec words;
        std::string report;
    } cases[] = {
        {{"no-such-program-here", "x"}, "Can't execute \"no-such-program-here x\", error 2"},
        {{"-wait", "no-such-program-here"}, "Can't execute \"no-such-program-here\", error 2"},
        {{plain, "y"}, "Can't execute \"" + plain + " y\", error 13"},
        {{}, "Can't execute \"\", error 2"},
        {{"sh", "-hide"}, "Can't execute \"\", error 2"},
    };
    for (const auto& c : cases) {
        gui.rec().boxes.clear();
        EXPECT_EQ(window_exec_program(c.words), -1) << c.report;
        EXPECT_EQ(texts(gui.rec()), std::vector<std::string>{c.report});
        ASSERT_EQ(gui.rec().boxes.size(), 1u);
        EXPECT_EQ(gui.rec().boxes[0].level, 11);
    }
}

// The room of the file system a file lives on, plus what the file holds.
struct Room {
    std::uint64_t free;
};
Room room_of(const std::string& dir) {
    struct statvfs vfs {};
    EXPECT_EQ(statvfs(dir.c_str(), &vfs), 0);
    return {static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize};
}

TEST(GuiDiskSpace, EachFileNeedsItsRoomAndTwoOnOneFileSystemTogether) {
    ScratchDir dir;
    const std::string kept = dir.write("kept", std::string(4096, 'x'));
    const std::string missing = dir.path() + "/missing";
    const std::uint64_t free = room_of(dir.path()).free;
    ASSERT_GT(free, 8192u) << "the scratch file system is full";
    // Free space changes while others write; the cases keep far from the
    // edge except where the file's own size is the point.
    const std::uint64_t half = free / 2;
    const struct {
        const char* name;
        std::vector<DiskNeed> needs;
        bool room;
    } cases[] = {
        {"a missing file holds nothing", {{missing, 1}}, true},
        {"a missing file in a missing directory", {{dir.path() + "/no/such", 1}}, false},
        {"more than there is", {{missing, free * 4}}, false},
        {"a file is given back its own size", {{kept, half}}, true},
        {"two files that fit apart and together", {{missing, half / 2}, {kept, half / 2}}, true},
        {"two files that fit apart, not together", {{missing, half + half / 2}, {kept, half + half / 2}}, false},
        {"a name without a directory is in this one", {{"relative-name", 1}}, true},
    };
    InDirectory in(dir.path());
    for (const auto& c : cases) EXPECT_EQ(window_check_disk_space(c.needs), c.room) << c.name;
}

// Two files on different file systems are judged apart.
TEST(GuiDiskSpace, FilesOnDifferentFileSystemsAreJudgedApart) {
    ScratchDir dir;
    struct stat a {}, b {};
    ASSERT_EQ(stat(dir.path().c_str(), &a), 0);
    ASSERT_EQ(stat("/dev/shm", &b), 0);
    if (a.st_dev == b.st_dev) GTEST_SKIP() << "no second file system at /dev/shm";
    const std::uint64_t here = room_of(dir.path()).free;
    const std::uint64_t there = room_of("/dev/shm").free;
    if (here < 1024 * 1024 || there < 1024 * 1024) GTEST_SKIP() << "too little room to judge";
    const std::uint64_t need = std::min(here, there) * 3 / 4;
    EXPECT_TRUE(window_check_disk_space({{dir.path() + "/one", need}, {"/dev/shm/orvex-none", need}}));
}

}  // namespace
