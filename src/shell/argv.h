#pragma once
// Splitting a command line into words.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "general/strvec.h"

// Where text made from a message or a folder stands in a text: [first,
// second) ranges of positions, ascending and apart.  The marks go beside the
// text through every rewrite of a line, so that the words split from it
// know which of them are data.
using DataRanges = std::vector<std::pair<size_t, size_t>>;

// A line to be read as commands, with the places of its data.
struct MarkedLine {
    std::string text;
    DataRanges data;
};

struct SplitResult {
    // The words.  A separator is a word of kind list_sep or pipe_sep (its
    // text ";" or "|"); a word any of whose characters lay in a data range
    // of the text is of kind data; the others are ordinary words.
    strvec words;
    // The number of words, or -1 when a quote was left open (the words are
    // still given).
    int count = 0;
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

// mk_argv over a text with data ranges (positions in `text`): each word
// that has a character in one of them is data.
std::optional<SplitResult> mk_argv_marked(std::string_view text, const DataRanges& data,
                                          bool expand = true);
