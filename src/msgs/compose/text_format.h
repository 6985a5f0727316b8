#pragma once
// Text services used around composing: refilling a paragraph to a width
// while keeping the prefix that quotes it, putting a prefix before lines,
// running a text through a command, and reading one whole line of any
// length from a stream.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "general/dynstr.h"
#include "general/strvec.h"

// The length of the quoting prefix of a paragraph (its lines, without line
// ends): the longest start common to all lines, when it holds a quoting
// character (punctuation other than "-,;()", as ">" or "|"), or when
// `blank` is set and it is all white space; 0 otherwise.  Letters, digits,
// blanks and "-,;()" alone are no prefix, so a list of lines beginning
// "- " is refilled as text.  A single line's common start is the whole
// line: with a quoting character in it the line is all prefix.
[[nodiscard]] size_t quote_prefix_len(const strvec& lines, bool blank);

// The lines without their first `n` bytes, joined with line ends (none
// after the last).
[[nodiscard]] std::string join_unprefixed(const strvec& lines, size_t n);

// The lines each preceded by `prefix`, joined with line ends (none after
// the last).
[[nodiscard]] std::string prefix_lines(const strvec& lines, std::string_view prefix);

// The paragraph refilled to `width` columns (tabs every 8 columns): its
// quoting prefix (quote_prefix_len without `blank`) taken off, the text
// filled to the width less the prefix, and the prefix put back before every
// line.  Lines are joined with line ends, none after the last.  A word
// longer than a line stands whole on a line of its own.
[[nodiscard]] std::string fill_paragraph(const strvec& lines, int width);

// The output of the user's `command` (a command line of the shell) run
// with `text` on its standard input, its lines joined with line ends (none
// after the last).  Nothing when the temporary file cannot be made (23651),
// the command cannot be started (23806) or it prints nothing (24037); the
// temporary file is gone afterwards in every case.
[[nodiscard]] std::optional<std::string> pipe_text_through_command(std::string_view text,
                                                                   std::string_view command);

// Reads one line of any length from `stream` into `line` (replacing its
// text), without its line end; a last line without one comes back as it
// is.  False at the end of input with nothing read.  A read interrupted by
// a signal is taken up again.
[[nodiscard]] bool fgets_dynstr(dynstr* line, FILE* stream);
