/*
 * Reads the window size with ioctl; a zero in either dimension gives nothing.
 */
#include "compat/term_size.h"

#include <sys/ioctl.h>

std::optional<TermSize> terminal_size(int fd) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return std::nullopt;
    return TermSize{ws.ws_row, ws.ws_col};
}
