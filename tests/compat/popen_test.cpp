// Pipes to and from command lines.
#include "compat/popen.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "general/engine_record.h"
#include "support/outside_tool.h"

namespace {

// Appends by the count fread() returns, so NUL bytes in the output are kept.
std::string read_all(FILE* f) {
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

// With a null new action, sigaction() changes nothing and only reports the handler in force.
void (*pipe_handler())(int) {
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    return now.sa_handler;
}

TEST(Popen, PcloseGivesTheWaitStatus) {
    struct Case {
        const char* what;
        const char* command;
        int status;
    };
    // These are raw wait statuses: an exit code sits in the second byte, so 3 gives 3 << 8 = 768,
    // while a signal's number stands in the low bits. The parentheses make a shell run the line,
    // so the missing program shows as the shell's 127 and not as a failed open.
    const Case cases[] = {
        {"success", "sh -c 'exit 0'", 0},
        {"a program that exits 3", "sh -c 'exit 3'", 768},
        {"the shell's own exit", "exit 3", 768},
        {"a program that is not there, behind the shell's syntax", "(no-such-program-x)", 127 << 8},
        {"killed by a signal", "kill -TERM $$", SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* mode : {"r", "w"}) {
            FILE* f = ov_popen(c.command, mode);
            ASSERT_NE(f, nullptr) << mode;
            // Reading to the end first keeps a program from writing into a closed pipe, which
            // could change its status.
            if (mode[0] == 'r') (void)read_all(f);
            EXPECT_EQ(ov_pclose(f), c.status) << mode;
        }
    }
}

TEST(Popen, ReadsTheOutputAndWritesTheInputByteForByte) {
    // The 200,000 bytes exceed a Linux pipe's usual 64 KB, so the data has to move while cat runs.
    // The NUL and the missing last newline show that neither C strings nor whole lines are
    // assumed.
    const std::string bytes = std::string("one\0two\n", 8) + std::string(200000, 'x') + "no end";
    ScratchDir dir;
    const std::string file = dir.path() + "/in";
    FILE* w = ov_popen("cat > '" + file + "'", "w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), w), bytes.size());
    // The file is complete only after this, since closing flushes the stream and waits for cat.
    EXPECT_EQ(ov_pclose(w), 0);
    EXPECT_EQ(ScratchDir::read(file), bytes);

    FILE* r = ov_popen("cat '" + file + "'", "rb");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(read_all(r), bytes);
    EXPECT_EQ(ov_pclose(r), 0);
}

TEST(Popen, RefusesWhatCannotRun) {
    struct Case {
        const char* what;
        const char* command;
        const char* mode;
        int error;
    };
    const Case cases[] = {
        {"a program that is not there", "no-such-program-x arg", "r", ENOENT},
        {"a path that is not there", "/no/such/program", "w", ENOENT},
        {"an empty command", "", "r", EINVAL},
        {"blanks only", " \t ", "r", EINVAL},
        {"no mode", "true", "", EINVAL},
        {"another mode", "true", "a", EINVAL},
        {"a mode with more", "true", "r+", EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errno = 0;
        EXPECT_EQ(ov_popen(c.command, c.mode), nullptr);
        EXPECT_EQ(errno, c.error);
    }
}

TEST(Popen, PcloseKnowsOnlyItsOwnStreams) {
    FILE* other = std::tmpfile();
    ASSERT_NE(other, nullptr);
    errno = 0;
    EXPECT_EQ(ov_pclose(other), -1);
    EXPECT_EQ(errno, EINVAL);
    // A refused stream still belongs to the caller, who closes it.
    std::fclose(other);
    EXPECT_EQ(ov_pclose(nullptr), -1);

    FILE* f = ov_popen("true", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ov_pclose(f), 0);
}

// A program that stops reading leaves the engine running: the write fails,
// and the program's own status comes back.
TEST(Popen, AProgramThatStopsReadingDoesNotEndTheEngine) {
    const auto before = pipe_handler();
    FILE* w = ov_popen("exit 0", "w");
    ASSERT_NE(w, nullptr);
    // Up to 64 blocks of 64 KB, 4 MB in all, are far more than a pipe holds. Early writes may
    // succeed before the shell exits, but a later one must fail, and the bound keeps the loop
    // finite.
    const std::string block(1 << 16, 'y');
    bool failed = false;
    for (int i = 0; i < 64 && !failed; ++i)
        failed =
            std::fwrite(block.data(), 1, block.size(), w) != block.size() || std::fflush(w) != 0;
    EXPECT_TRUE(failed);
    EXPECT_EQ(errno, EPIPE);
    EXPECT_EQ(ov_pclose(w), 0);
    EXPECT_EQ(pipe_handler(), before);
}

// While the engine ignores SIGPIPE for a write pipe, the programs it starts
// still get the default action.
TEST(Popen, ProgramsGetTheDefaultBrokenPipeAction) {
    FILE* w = ov_popen("cat > /dev/null", "w");
    ASSERT_NE(w, nullptr);
    // The write pipe stays open while grep starts, so SIGPIPE is ignored here at that moment.
    // Ignored signals are inherited through exec, so grep would show it unless the action is reset
    // for the new program.
    EXPECT_EQ(pipe_handler(), SIG_IGN);
    FILE* r = ov_popen("grep SigIgn /proc/self/status", "r");
    ASSERT_NE(r, nullptr);
    const std::string line = read_all(r);
    EXPECT_EQ(ov_pclose(r), 0);
    // SigIgn is a hexadecimal mask with signal n at bit n - 1: SIGPIPE, 13, is bit 12, or 0x1000.
    const unsigned long ignored = std::stoul(line.substr(line.find(':') + 1), nullptr, 16);
    EXPECT_EQ(ignored & (1ul << (SIGPIPE - 1)), 0ul) << line;
    EXPECT_EQ(ov_pclose(w), 0);
}

// The engine ignores SIGXFSZ for good; the programs it starts through a
// shell get the default action all the same.
TEST(Popen, ProgramsGetTheDefaultFileSizeAction) {
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
    FILE* r = ov_popen("grep SigIgn /proc/self/status", "r");
    ASSERT_NE(r, nullptr);
    const std::string line = read_all(r);
    EXPECT_EQ(ov_pclose(r), 0);
    // Restored before the line is parsed, because std::stoul() throws when it finds no number and
    // would leave the signal ignored for later tests.
    sigaction(SIGXFSZ, &before, nullptr);
    const unsigned long ignored = std::stoul(line.substr(line.find(':') + 1), nullptr, 16);
    EXPECT_EQ(ignored & (1ul << (SIGXFSZ - 1)), 0ul) << line;
}

// Streams left open go with the engine record: their programs are waited for.
TEST(Popen, OpenStreamsAreClosedWithTheEngine) {
    ScratchDir dir;
    const std::string file = dir.path() + "/out";
    FILE* w = ov_popen("cat > '" + file + "'", "w");
    ASSERT_NE(w, nullptr);
    // The text may still sit in the stream's buffer, so the reset has to flush it as well as wait
    // for cat. The stream must not be used after that.
    std::fputs("kept\n", w);
    ov_state_reset();
    EXPECT_EQ(ScratchDir::read(file), "kept\n");
}

}  // namespace
