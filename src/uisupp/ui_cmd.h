#pragma once
// How the dialogs' support runs what it builds: one command line, every
// value in it quoted as one word.

#include <string>
#include <string_view>

// `text` quoted as one word of a command line (nothing for an empty text).
[[nodiscard]] std::string ui_word(std::string_view text);

// The text of a word written by ui_word: quotes removed, a backslash
// outside quotes making the character after it plain.
[[nodiscard]] std::string ui_unword(std::string_view text);

// Runs `line` as a command line of the windows.  The status of the line;
// -1 when an exception left it (the dialog is a boundary: nothing raised
// inside gets past it).
int gui_cmd_line(std::string_view line);
