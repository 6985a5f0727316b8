#pragma once
// The size of a terminal, as the system keeps it for the terminal's window.

#include <optional>

struct TermSize {
    int rows = 0;
    int columns = 0;
};

// The size of the terminal open on `fd`.  Nothing when `fd` is not a
// terminal, or when the terminal does not know its size (a pseudo-terminal
// nobody sized reports 0 rows and 0 columns).
[[nodiscard]] std::optional<TermSize> terminal_size(int fd);
