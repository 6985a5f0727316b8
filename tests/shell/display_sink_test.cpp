// The display sink: which streams get rendered text.
#include "shell/display_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Runs `write` with standard output on `fd`, and gives back what came out
// of `read_fd`.
template <typename Write>
std::string through_stdout(int fd, int read_fd, Write&& write) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    write();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string out;
    char buf[256];
    pollfd p{read_fd, POLLIN, 0};
    while (poll(&p, 1, 200) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = read(read_fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

// To a terminal the console's text goes rendered and the engine's own
// controls unchanged; to a pipe (output redirected) every byte stays.
TEST(DisplayText, RendersForATerminalOnly) {
    const std::string text = "a\x1b[2J\0\r\n"s;

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    EXPECT_EQ(
        through_stdout(pipe_fds[1], pipe_fds[0], [&] { display_text(DisplayStream::out, text); }),
        text);
    close(pipe_fds[0]);
    close(pipe_fds[1]);

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios modes;
    ASSERT_EQ(tcgetattr(slave, &modes), 0);
    cfmakeraw(&modes);  // no line-end translation on the way out
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &modes), 0);
    EXPECT_EQ(through_stdout(slave, master,
                             [&] {
                                 display_text(DisplayStream::out, text);
                                 display_controls(DisplayStream::out, "\r   \r\a");
                             }),
              "a^[[2J^@\n\r   \r\a");
    close(slave);
    close(master);
}

// Which stream is a terminal is the terminal front end's to say; before it
// has said (no terminal front end at all), every text is rendered.
TEST(DisplayText, WithoutATerminalFrontEndEveryStreamIsRendered) {
    const std::string text = "a\x1b[2J\n"s;
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    display_set_terminal_test(nullptr);
    EXPECT_EQ(
        through_stdout(pipe_fds[1], pipe_fds[0], [&] { display_text(DisplayStream::out, text); }),
        "a^[[2J\n");
    display_set_terminal_test([](DisplayStream) { return false; });
    EXPECT_EQ(
        through_stdout(pipe_fds[1], pipe_fds[0], [&] { display_text(DisplayStream::out, text); }),
        text);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}

}  // namespace
