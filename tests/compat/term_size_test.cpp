/*
 * Checks terminal_size against a pseudo-terminal whose window size the test sets itself. The size
 * is set through the master end and read back through the slave, as the pair shares one window
 * size. Descriptors that are no terminal must give no value.
 */
#include "compat/term_size.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// A pseudo-terminal pair, closed when the test ends.
struct Pty {
    int master = -1;
    int slave = -1;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        // The slave can be opened only after grantpt and unlockpt. Any failure leaves it at -1,
        // which the test asserts on.
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        if (const char* name = ptsname(master)) slave = open(name, O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
    void size(unsigned short rows, unsigned short columns) const {
        winsize ws{};
        ws.ws_row = rows;
        ws.ws_col = columns;
        ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
    }
};

TEST(TerminalSize, AsTheTerminalsWindowIs) {
    Pty pty;
    ASSERT_GE(pty.slave, 0) << "no pseudo-terminal";
    struct Case {
        unsigned short rows, columns;
        bool known;
    };
    // One zero dimension is enough to make the size unknown, as 30x0 shows.
    const Case cases[] = {
        {40, 120, true},
        {24, 80, true},
        {0, 0, false},  // nobody sized it
        {30, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
        pty.size(c.rows, c.columns);
        const std::optional<TermSize> size = terminal_size(pty.slave);
        ASSERT_EQ(size.has_value(), c.known);
        if (!c.known) continue;
        EXPECT_EQ(size->rows, c.rows);
        EXPECT_EQ(size->columns, c.columns);
    }
}

TEST(TerminalSize, NothingForWhatIsNoTerminal) {
    // A valid descriptor of a plain file; the -1 below covers an invalid one.
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(terminal_size(fileno(file)));
    std::fclose(file);
    EXPECT_FALSE(terminal_size(-1));
}

}  // namespace
