#pragma once
// Completion of file names in the line being typed.
//
// The word completed is the text after the last blank, tab, ";" or "|" of
// the line.  A word holding any of "?*[{" is a pattern; any other word is
// taken as the beginning of names ("*" is added), except "+", "~" and "%"
// standing alone ("+" alone is listed as "+*": the folder directory).  "~"
// and "~/" stand for the home directory (the variable `home`), "+" for the
// folder directory (`folder`, by default ~/Mail); names come back in the
// form the word was written in ("+in" gives "+inbox").  Wildcards are
// matched in the last component of the word; a name beginning with "." is
// found only by a pattern beginning with ".".
//
// The keys come from the variable `complete`: unset, none; set without a
// value, ESC completes and Ctrl-D lists; otherwise its first character
// (key notation allowed) completes and its second lists.

#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"

// The completion keys: a byte value, or -1 when not set.
struct CompletionKeys {
    int complete = -1;
    int list = -1;
};
[[nodiscard]] CompletionKeys completion_keys();

// What completing or listing the word at the end of a line asks of the
// line editor.
struct Completion {
    size_t erase = 0;                  // characters to erase from the end of the line
    std::string insert;                // then text to queue as pending input
    strvec listing;  // lines to show in columns
    bool bell = false;                 // ring the bell
};

// Completes (`complete`) or lists (`list`) the word at the end of `line`;
// with both, several names are listed and a single one completed.
// - Listing shows the names in columns (the part after the directory).
// - Completing replaces the word by the longest common beginning of the
//   names it stands for, or by the one name followed by a blank.  When more
//   than one name is found, those matching the patterns of the variable
//   `fignore` are left out first (a word there beginning with "." and
//   holding no wildcard stands for "*" and that word).
// - The bell rings for a word that matches nothing, that did not grow, or
//   whose names no longer begin with it (a pattern matching several names),
//   unless the variable `quiet` holds the word "complete".
[[nodiscard]] Completion complete_word(std::string_view line, bool list, bool complete);

// Rings the bell for completion unless `quiet` holds "complete".
void complete_bell();
