// Finding and starting programs.
#include "compat/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "compat/popen.h"
#include "support/in_directory.h"
#include "support/outside_tool.h"

namespace {

// Sets PATH for its lifetime.
class PathIs {
public:
    explicit PathIs(const char* value) {
        // Copied before PATH changes, since setenv() may invalidate the pointer getenv() gave. No
        // value means PATH was unset, and the destructor unsets it again.
        if (const char* old = std::getenv("PATH")) old_ = old;
        if (value)
            setenv("PATH", value, 1);
        else
            unsetenv("PATH");
    }
    ~PathIs() {
        if (old_)
            setenv("PATH", old_->c_str(), 1);
        else
            unsetenv("PATH");
    }
    PathIs(const PathIs&) = delete;
    PathIs& operator=(const PathIs&) = delete;

private:
    std::optional<std::string> old_;
};

// Each test gets a fixture of its own and so an empty scratch directory. The names given to file()
// and sub() are relative to it, and sub() makes one level only, so tests call sub("a") before
// file("a/tool").
class Process : public ::testing::Test {
protected:
    // A file below the scratch directory, executable or not.
    std::string file(const std::string& name, const std::string& text, bool executable) {
        const std::string path = dir_.write(name, text);
        // chmod() sets the mode exactly, whatever the umask took away when the file was made.
        EXPECT_EQ(chmod(path.c_str(), executable ? 0755 : 0644), 0);
        return path;
    }
    std::string sub(const std::string& name) {
        const std::string path = dir_.path() + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
        return path;
    }
    ScratchDir dir_;
};

TEST_F(Process, FindProgramFollowsPathNeverTheCurrentDirectoryFirst) {
    const std::string a = sub("a"), b = sub("b"), here = sub("here");
    file("a/tool", "#!/bin/sh\n", false);  // found but not executable
    const std::string b_tool = file("b/tool", "#!/bin/sh\n", true);
    file("here/tool", "#!/bin/sh\n", true);
    file("here/planted", "#!/bin/sh\n", true);  // only in the working directory
    sub("a/dir_tool");                          // a directory of the name is no program
    const std::string b_dir_tool = file("b/dir_tool", "#!/bin/sh\n", true);
    // The working directory holds runnable files named "tool" and "planted", so a search that
    // looked here uninvited would give a wrong answer, not just a missing one.
    InDirectory cd(here);

    struct Case {
        const char* what;
        std::string path;
        const char* word;
        std::optional<std::string> found;
        int error;  // errno when nothing is found
    };
    // Shells read an empty PATH entry as the current directory; here it is passed over, so ":" and
    // b give b/tool and not here/tool. A file that cannot be run does not end the search: with a
    // and b, a/tool is skipped for b/tool, and only with a alone does it surface as EACCES.
    const Case cases[] = {
        {"the first executable file wins", a + ":" + b, "tool", b_tool, 0},
        {"a directory is skipped", a + ":" + b, "dir_tool", b_dir_tool, 0},
        {"an empty entry is not the current directory", ":" + b, "tool", b_tool, 0},
        {"empty entries only", "::", "tool", std::nullopt, ENOENT},
        {"the current directory where PATH names it", ".:" + b, "tool", "./tool", 0},
        {"a program planted in the working directory", a + ":" + b, "planted", std::nullopt,
         ENOENT},
        {"only a file that cannot be run", a, "tool", std::nullopt, EACCES},
        {"no file of the name", a + ":" + b, "nosuch", std::nullopt, ENOENT},
        {"a word with a slash is the file", a, "./tool", "./tool", 0},
        {"a word with a slash is not searched", b, "x/tool", std::nullopt, ENOENT},
        {"an empty word", b, "", std::nullopt, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathIs path(c.path.c_str());
        errno = 0;
        EXPECT_EQ(find_program(c.word), c.found);
        // errno means something only after a failed search; a successful one may leave a value
        // from an entry it skipped.
        if (!c.found) {
            EXPECT_EQ(errno, c.error);
        }
    }
}

TEST_F(Process, WithoutPathTheSystemDirectoriesAreSearched) {
    PathIs path(nullptr);
    const std::optional<std::string> sh = find_program("sh");
    ASSERT_TRUE(sh.has_value());
    // The leading slash shows that the answer did not come from a relative entry such as the
    // working directory.
    EXPECT_EQ(sh->front(), '/');
}

// Each word reaches the program as one argument, as it stands.
TEST_F(Process, ArgumentsArriveAsTheyStand) {
    const std::string out = dir_.path() + "/args";
    // The brackets make an empty argument and one with a line break visible in the output, and the
    // quoted "$@" keeps the script's own shell from splitting words again.
    const std::string script = file(
        "show", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$OUT\"\n", true);
    // The output path travels in the environment so that it does not appear among the arguments
    // under test.
    setenv("OUT", out.c_str(), 1);
    const run_result run =
        run_program({script, "two words", "x; rm -rf y", "$HOME", "'q'", "", "a\nb"});
    unsetenv("OUT");
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    EXPECT_EQ(ScratchDir::read(out), "[two words]\n[x; rm -rf y]\n[$HOME]\n['q']\n[]\n[a\nb]\n");
}

TEST_F(Process, StandardStreamsCanBeFiles) {
    const std::string in = dir_.write("in", "from the file\n");
    const std::string script = file("copy", "#!/bin/sh\ncat\necho 'to the error file' >&2\n", true);
    // Close-on-exec keeps these descriptors from reaching the program under their own numbers;
    // what it finds as 0, 1 and 2 has to come from the options.
    const int fd_in = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
    const int fd_out = ::open((dir_.path() + "/out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int fd_err = ::open((dir_.path() + "/err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd_in, 0);
    run_options options;
    options.stdin_fd = fd_in;
    options.stdout_fd = fd_out;
    options.stderr_fd = fd_err;
    const run_result run = run_program({script}, options);
    ::close(fd_in);
    ::close(fd_out);
    ::close(fd_err);
    ASSERT_TRUE(run.started) << run.error;
    // The files can be read at once because run_program() returns after the program has ended.
    EXPECT_EQ(ScratchDir::read(dir_.path() + "/out"), "from the file\n");
    EXPECT_EQ(ScratchDir::read(dir_.path() + "/err"), "to the error file\n");
}

TEST_F(Process, TheCallerGetsTheWaitStatus) {
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        bool exited;
        int code;  // the exit code, or the signal
    };
    // "$$" is the shell's own process number, so the last command ends the shell itself by the
    // signal.
    const Case cases[] = {
        {"success", {"sh", "-c", "exit 0"}, true, 0},
        {"an exit code", {"sh", "-c", "exit 3"}, true, 3},
        {"killed by a signal", {"sh", "-c", "kill -TERM $$"}, false, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const run_result run = run_program(c.argv);
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_EQ(WIFEXITED(run.status), c.exited);
        // The exit code and the signal lie in different bits of the status, so the macro follows
        // the way the program is expected to end.
        EXPECT_EQ(c.exited ? WEXITSTATUS(run.status) : WTERMSIG(run.status), c.code);
    }
}

TEST_F(Process, ProgramsThatCannotStartAreToldApartFromFailures) {
    // The literal is split because a hexadecimal escape takes every hex digit after it: in
    // "\x7fELF" the E would join the escape. The bytes start like an ELF program but hold no valid
    // header, so the system refuses to run the file.
    const std::string garbage = file("garbage",
                                     "\x7f"
                                     "ELF not really",
                                     true);
    const std::string plain = file("plain", "#!/bin/sh\n", false);
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        int error;
    };
    const Case cases[] = {
        {"not found", {dir_.path() + "/missing"}, ENOENT},
        {"not executable", {plain}, EACCES},
        {"refused by the system", {garbage}, ENOEXEC},
        {"no words", {}, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const run_result run = run_program(c.argv);
        // A shell reports such cases as exit code 126 or 127, which a program could also return
        // itself; `started` and `error` keep the two apart.
        EXPECT_FALSE(run.started);
        EXPECT_EQ(run.error, c.error);
    }
}

int parent_interrupts = 0;
void count_interrupt(int) {
    ++parent_interrupts;
}

// A program that takes the interrupt key for itself: the caller ignores it
// while the program runs and has its own handler back afterwards.
TEST_F(Process, AProgramOnTheTerminalTakesTheInterruptsItself) {
    struct sigaction mine {
    }, old{};
    mine.sa_handler = count_interrupt;
    sigemptyset(&mine.sa_mask);
    sigaction(SIGINT, &mine, &old);
    parent_interrupts = 0;
    // $PPID is the shell's parent, which is this test process, so the interrupt lands on the
    // caller. It is sent before the shell exits and thus arrives during the wait: the first run
    // must leave the count at 0, the second raises it to 1.
    const std::vector<std::string> argv = {"sh", "-c", "kill -INT $PPID; exit 0"};
    run_result run = run_program(argv, {.program_takes_interrupts = true});
    EXPECT_TRUE(run.started);
    EXPECT_EQ(parent_interrupts, 0);
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, count_interrupt);

    run = run_program(argv);  // an ordinary program: the caller's handler sees it
    EXPECT_TRUE(run.started);
    EXPECT_EQ(parent_interrupts, 1);
    sigaction(SIGINT, &old, nullptr);
}

// The hook of the waits counts its calls and makes the file `release` at
// the third: a program that waits for that file can end only through the
// hook.
int hook_calls = 0;
std::string release;
void release_at_third() {
    // Testing for exactly 3 makes the file once; later calls only count.
    if (++hook_calls != 3) return;
    if (FILE* f = std::fopen(release.c_str(), "w")) (void)std::fclose(f);
}

// Each program waits for the file the hook makes, after closing its output
// (a reader of a pipe waits in the read till then, not for the program):
// the wait for it runs the hook until it ends, and hands back its status.
TEST_F(Process, TheWaitForAProgramRunsTheBlockingHookTillItEnds) {
    release = dir_.path() + "/release";
    // A program never released gives up after some thousand looks (status
    // 9), so a wait without the hook fails instead of hanging.
    const std::string wait_line = "n=0; until [ -e '" + release +
                                  "' ]; do n=$((n+1)); [ $n -gt 3000 ] && exit 9; sleep 0.01; "
                                  "done; exit 7";
    struct Case {
        const char* what;
        // Each entry returns the raw wait status, or -1 when nothing started. -1 has all its low
        // bits set, so WIFEXITED() rejects it below.
        int (*run)(const std::string& line);
    } cases[] = {
        {"a program run",
         [](const std::string& line) {
             const run_result r = run_program({"sh", "-c", line});
             return r.started ? r.status : -1;
         }},
        {"a pipe into a program",
         [](const std::string& line) {
             // cat ends when the writing side closes, which happens in ov_pclose(), so the shell
             // reaches its waiting loop only while ov_pclose() waits for it.
             FILE* f = ov_popen("cat >/dev/null; " + line, "w");
             if (!f) return -1;
             (void)std::fputs("text\n", f);
             return ov_pclose(f);
         }},
        {"a pipe from a program",
         [](const std::string& line) {
             FILE* f = ov_popen("echo text; exec >&-; " + line, "r");
             if (!f) return -1;
             char buf[16];
             // Ends while the shell still runs, because "exec >&-" closed its output; the wait
             // under test is then the one in ov_pclose().
             while (std::fgets(buf, sizeof buf, f)) {
             }
             return ov_pclose(f);
         }},
    };
    const process_blocking_hook before = process_set_blocking_hook(release_at_third);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counter and file both go back to the start for each case; a file left by the case before
        // would release the program before the hook had run.
        hook_calls = 0;
        (void)std::remove(release.c_str());
        const int status = c.run(wait_line);
        // More than three calls are fine, since the program may look for the file a little after
        // it was made.
        EXPECT_GE(hook_calls, 3);
        ASSERT_TRUE(WIFEXITED(status));
        // 7 is the code of a released program; 9 would mean that it gave up after 3,000 sleeps of
        // 0.01 seconds, about half a minute.
        EXPECT_EQ(WEXITSTATUS(status), 7);
    }
    // The setter returns the hook it replaces, so this both restores the earlier one and checks
    // that the test's own was still in place.
    EXPECT_EQ(process_set_blocking_hook(before), release_at_third);
}

std::vector<std::string> seen;
// Starts nothing: it keeps the words and one more for the option in `seen`, and reports exit code
// 7 in wait-status form, 7 << 8 = 1792.
run_result pretend(const std::vector<std::string>& argv, const run_options& options) {
    seen = argv;
    seen.push_back(options.program_takes_interrupts ? "takes" : "leaves");
    return {true, 7 << 8, 0};
}

TEST_F(Process, TheRunnerCanBeReplaced) {
    // The runner in place is handed back even when it is the system's own, so the result is not
    // null.
    EXPECT_NE(process_set_runner(pretend), nullptr);
    const run_result run =
        run_program({"no-such-program", "x"}, {.program_takes_interrupts = true});
    EXPECT_TRUE(run.started);
    EXPECT_EQ(WEXITSTATUS(run.status), 7);
    EXPECT_EQ(seen, (std::vector<std::string>{"no-such-program", "x", "takes"}));
    // Null puts the system's runner back. The setting outlives the test, so without this later
    // tests in the process would start no programs.
    EXPECT_EQ(process_set_runner(nullptr), pretend);
    EXPECT_FALSE(run_program({"no-such-program"}).started);  // the system's runner again
}

}  // namespace
