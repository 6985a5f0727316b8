#pragma once
// Splitting a command line into words.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/strvec.h"

// What a word of a split line is.  A separator is a ";" or "|" that stood
// unquoted and unescaped in the text; its kind is kept beside the words, so
// no text of a word, whatever bytes it holds, can ever pass for one.
enum class WordKind : unsigned char {
    word,      // an ordinary word
    list_sep,  // ";": the commands before it run before the rest of the line
    pipe_sep,  // "|": the command before it hands its messages on
};

struct SplitResult {
    strvec words;                 // the words; a separator's text is ";" or "|"
    std::vector<WordKind> kinds;  // one per word
    // The number of words, or -1 when a quote was left open (the words are
    // still given).
    int count = 0;
    // One per word when the split was given data ranges, else empty: true
    // for a word that holds text made from a message or a folder.  Such a
    // word is data; commands that read their words again as a line keep it
    // one word (shell/cmdline.h).
    std::vector<bool> data;
    // After a ";" separator (expanding mode only): the position in the text
    // where the rest of the line begins, left unsplit; npos when nothing but
    // blanks follows the ";" or there was no ";".
    size_t rest = std::string::npos;
};

// Splits `text` into words at blanks and at unquoted ";" and "|", honouring
// single and double quotes and the backslash.
//
// Without `expand` the quotes stay in the words and ";" and "|" are ordinary
// words.  With `expand` quotes are removed, unquoted ";" and "|" become
// separators, a backslash before them makes them ordinary characters, and
// splitting stops behind the first ";" separator, so that the text after it
// (see SplitResult::rest) is expanded only when its turn comes; an unmatched
// quote is reported.  Nothing when the text holds no word.
std::optional<SplitResult> mk_argv(std::string_view text, bool expand);

// The same, for the part of `text` from position `from` on (the rest of a
// line); `rest` in the result is a position in the whole `text`.  Only the
// part up to the next ";" separator is read, so splitting a line of n
// commands this way, one part after another, costs time linear in the line.
std::optional<SplitResult> mk_argv(std::string_view text, size_t from, bool expand);

// mk_argv in expanding mode over an expanded part (shell/expand.h), each word
// marked in `data` when any of its characters lies in one of `data_ranges`
// (positions in `text`, ascending).
std::optional<SplitResult> mk_argv_marked(
    std::string_view text, const std::vector<std::pair<size_t, size_t>>& data_ranges);
