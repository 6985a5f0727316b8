#pragma once
// The history pass: the first rewrite of every command line.  It replaces
// history references by words of earlier lines and puts the line in the
// form the later splits expect.
//
// Over the line, left to right:
//   - Words are separated by single blanks in the result; blanks inside
//     quotes stay as they are.  An unquoted, unescaped ";" or "|" becomes a
//     word of its own, and the word after it is a command word again.  A
//     quote opens quoted text only when its match follows, and a backslash
//     escapes the character after it outside quotes (both as the word
//     splitter reads them), so quoted and escaped ";" and "|" are left as
//     they are.
//   - A message list typed directly after a command word is made a word of
//     its own: "d3" becomes "d 3" and "p1-5" "p 1-5".  Only a command word
//     is split, and not one that begins with "$" or holds a backslash.
//   - "!" followed by anything but the end, a backslash or white space is a
//     history reference (below), unless the variable ignore_bang is set.
//     References are found outside quotes and inside single quotes, not
//     inside double quotes.  A backslash before "!" is dropped, leaving an
//     ordinary "!".
//
// History references, the text after "!" (or between "!{" and "}"):
//   !! !* !$ !:n   the last command line (the caller's previous vector)
//   !n  !-n        line n; n lines back
//   !text          the newest line whose first word begins with the text
//                  (up to ":" or white space)
//   !?text?        the newest line whose words, joined by blanks, hold a
//                  match of the regular expression text (the closing "?"
//                  may be left out at the end)
// followed by word selections (words counted from 0):
//   :n  :n-m  :-m  :n-   word n; n to m; 0 to m; n to the second-to-last
//   * or :*          words 1 to the last (nothing for a one-word line)
//   $ or :$          the last word
// and modifiers:
//   :p               print only: the terminal loop shows the line and runs
//                    nothing
//   :s/old/new/      the first match of the regular expression old in the
//                    first selected word that holds one is replaced by new
//                    (any character may stand for "/"; the last one may be
//                    left out, and so may the one after old at the end of
//                    the reference)
// The selected words are inserted separated by blanks.  In script input no
// search and no look-up of a numbered line is made: such references fail
// without a message.
//
// A reference that fails rejects the line, after its error is printed,
// unless the pass is lenient (the variable nonobang is set, or a list of
// commands is between two of its commands): then the "!" is kept as typed
// and nothing is printed.
//
// Cost is linear in the line and the text inserted: the result is built in
// one string, and nothing after a reference is copied again.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "shell/argv.h"

struct HistoryPassResult {
    std::string text;
    bool changed = false;  // a reference was replaced
    // Where the text holds data: the words of the line that lay in its data
    // ranges, and the data words that references inserted.
    DataRanges data;
};

// Rewrites `line`.  `previous` (may be null) is the last command line's
// words, the target of "!!" and the other forms that name it.  `data` (may
// be null) are the data ranges of the line; each word of the line that has
// a character in one is data, and is copied as it stands (quoted text, as
// quote_data_word makes it, is copied unchanged).  Nothing when the line is
// rejected.
[[nodiscard]] std::optional<HistoryPassResult> history_pass(std::string_view line,
                                                            const strvec* previous,
                                                            const DataRanges* data = nullptr);

// Expands the one reference that begins at `pos` (the character after the
// "!") and appends its words to `out`.  Returns the position after the
// reference, or nothing when it fails; its error is printed unless `quiet`.
[[nodiscard]] std::optional<size_t> history_ref(std::string_view line, size_t pos, std::string& out,
                                                const strvec* previous, bool quiet);
