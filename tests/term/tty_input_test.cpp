// The line reader on a real terminal: a child process reads lines from a
// pseudo-terminal that the test types into, and reports what it read.  The
// terminal's modes must come back after each read and after signals.
#include "term/tty_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "shell/engine_state.h"
#include "term/line_input.h"
#include "shell/signals.h"

namespace {

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The child: reads lines with read_line until the end of input, writing
// "<result>:<line>" for each to `report`, then whether the terminal's modes
// are what they were and whether the stop bit is set.
[[noreturn]] void read_lines(int report, bool record_interrupts) {
    if (record_interrupts) {
        signals_prepare();
        std::signal(SIGINT, interrupt);
    } else {
        // A program started in the background by a shell inherits SIGINT
        // ignored; the terminal's interrupt key is to act as it does for
        // a program started at a prompt.
        std::signal(SIGINT, SIG_DFL);
    }
    termios before{}, after{};
    tcgetattr(STDIN_FILENO, &before);
    std::string line;
    std::string out;
    for (;;) {
        const long n = read_line("p> ", line);
        out = std::to_string(n) + ":" + line + "\n";
        if (write(report, out.data(), out.size()) < 0) _exit(3);
        if (n < 0) break;
    }
    tcgetattr(STDIN_FILENO, &after);
    out = same_modes(before, after) ? "modes kept\n" : "modes changed\n";
    if (ov_engine().engine_flags & EF_STOP) out += "stop\n";
    if (write(report, out.data(), out.size()) < 0) _exit(3);
    _exit(0);
}

class PtyChild {
public:
    explicit PtyChild(bool record_interrupts) {
        int report[2];
        EXPECT_EQ(pipe(report), 0);
        EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        tcgetattr(slave_, &initial_);
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            close(report[0]);
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            for (int fd : {0, 1, 2}) dup2(slave_, fd);
            if (slave_ > 2) close(slave_);
            read_lines(report[1], record_interrupts);
        }
        close(report[1]);
        report_ = report[0];
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyChild() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
        close(slave_);
        close(report_);
    }
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    // Waits until the child has shown `text` `count` times in all.
    bool wait_for(const std::string& text, int count = 1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (occurrences(text) < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{master_, POLLIN, 0};
            poll(&p, 1, 50);
            drain();
        }
        return true;
    }

    void type(const std::string& keys) {
        EXPECT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    void signal(int s) { kill(pid_, s); }

    // Waits for the child to end; its wait status.
    int finish() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

    std::string reports() {
        std::string out;
        char buf[256];
        for (ssize_t n; (n = read(report_, buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<size_t>(n));
        return out;
    }

    bool modes_restored() {
        termios now{};
        tcgetattr(slave_, &now);
        return same_modes(now, initial_);
    }

    const std::string& screen() const { return screen_; }

private:
    int occurrences(const std::string& text) const {
        int n = 0;
        for (size_t p = screen_.find(text); p != std::string::npos; p = screen_.find(text, p + 1))
            ++n;
        return n;
    }
    void drain() {
        char buf[256];
        for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;)
            screen_.append(buf, static_cast<size_t>(n));
    }

    int master_ = -1, slave_ = -1, report_ = -1;
    pid_t pid_ = -1;
    termios initial_{};
    std::string screen_;
};

struct Step {
    enum Kind { wait_for, type, signal } kind;
    std::string text;  // what to wait for or type
    int number = 1;    // how many times to wait for the text, or the signal
};

struct PtyCase {
    const char* name;
    bool record_interrupts;  // SIGINT is recorded by the engine's handler
    std::vector<Step> steps;
    std::string reports;  // what the child reported
    int exit_code;        // -1: killed by `killed_by`
    int killed_by = 0;
};
void PrintTo(const PtyCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const PtyCase pty_cases[] = {
    {"word_erase_then_end_of_file_on_an_empty_line",
     false,
     {{Step::wait_for, "p> "},
      {Step::type, "abc\x17x\r"},
      {Step::wait_for, "p> ", 2},
      {Step::type, "\x04"}},
     "1:x\n-1:\nmodes kept\n",
     0},
    {"interrupt_key_ends_the_program_on_a_sane_terminal",
     false,
     {{Step::wait_for, "p> "}, {Step::type, "ab"}, {Step::wait_for, "p> ab"}, {Step::type, "\x03"}},
     "",
     -1,
     SIGINT},
    {"terminate_signal_ends_the_program_on_a_sane_terminal",
     false,
     {{Step::wait_for, "p> "}, {Step::type, "ab"}, {Step::wait_for, "p> ab"}, {Step::signal, "", SIGTERM}},
     "",
     -1,
     SIGTERM},
    {"recorded_interrupt_stops_the_read",
     true,
     {{Step::wait_for, "p> "}, {Step::type, "ab"}, {Step::wait_for, "p> ab"}, {Step::type, "\x03"}},
     "-1:ab\nmodes kept\nstop\n",
     0},
    {"continue_signal_keeps_the_line",
     false,
     {{Step::wait_for, "p> "},
      {Step::type, "ab"},
      {Step::wait_for, "p> ab"},
      {Step::signal, "", SIGCONT},
      {Step::wait_for, "\rp> ab"},
      {Step::type, "c\r"},
      {Step::wait_for, "p> ", 3},
      {Step::type, "\x04"}},
     "3:abc\n-1:\nmodes kept\n",
     0},
};
// clang-format on

class Tty : public ::testing::TestWithParam<PtyCase> {};

TEST_P(Tty, ReadsFromATerminal) {
    const PtyCase& c = GetParam();
    PtyChild child(c.record_interrupts);
    for (const Step& s : c.steps) {
        switch (s.kind) {
            case Step::wait_for:
                ASSERT_TRUE(child.wait_for(s.text, s.number))
                    << "waiting for \"" << s.text << "\"; shown: " << child.screen();
                break;
            case Step::type:
                child.type(s.text);
                break;
            case Step::signal:
                child.signal(s.number);
                break;
        }
    }
    const int status = child.finish();
    if (c.exit_code < 0) {
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.killed_by);
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), c.exit_code);
    }
    EXPECT_EQ(child.reports(), c.reports);
    EXPECT_TRUE(child.modes_restored());
}

INSTANTIATE_TEST_SUITE_P(LineInput, Tty, ::testing::ValuesIn(pty_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TtyInput, EditKeysComeFromTheModes) {
    termios modes{};
    modes.c_cc[VEOF] = 1;
    modes.c_cc[VKILL] = 2;
    modes.c_cc[VERASE] = 8;
    modes.c_cc[VWERASE] = _POSIX_VDISABLE;
    modes.c_cc[VREPRINT] = 5;
    modes.c_cc[VLNEXT] = 6;
    const EditKeys k = edit_keys_of(modes);
    EXPECT_EQ(k.eof, 1);
    EXPECT_EQ(k.kill, 2);
    EXPECT_EQ(k.erase, 8);
    EXPECT_EQ(k.werase, -1);
    EXPECT_EQ(k.reprint, 5);
    EXPECT_EQ(k.lnext, 6);
}

}  // namespace
