#pragma once
// Quoting text so that a command reader reads it back as the same
// characters, and the two small helpers around it.
//
// The quoting context `q` is where the result will stand: 0 (unquoted), a
// double quote or a single quote.  The result starts and ends in that
// context; inside it single quotes protect blanks, "$", "~", "`" and the
// command separators, double quotes protect a single quote, and a line end
// (a carriage return, or the pair of carriage return and line end) becomes
// the reference "$(\n)" followed by a continuation line, so that a text with
// line ends survives being written as one script line.

#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"

// `text` quoted for reading back, as one word, by the expanding split of a
// command line, inside the context `q`.  Nothing when q is not 0, '"' or
// '\''.  An empty text comes back empty (not as a pair of quotes).
[[nodiscard]] std::optional<std::string> quote_word(std::string_view text, char q);

// `text` as one word of a command line that a program builds to run or to
// write into a start-up file: quote_word's plain form, with a backslash
// before each "!", which quote_word leaves outside the quotes where a
// history reference would begin.
[[nodiscard]] std::string command_word(std::string_view text);

// `text` quoted for insertion into a command line as a variable's value
// inside the context `q` (0, '"' or '\'').  Unquoted (q 0) blanks stay
// unquoted, so the value splits into words where it has blanks.  With
// `for_expansion` the result also survives a later expanding split: "$" and
// "~" are protected and line ends are written as continuation lines.
[[nodiscard]] std::string quote_value(std::string_view text, char q, bool for_expansion);

// Every word of `v` quoted with quote_value; when q is a quote character
// each result is also enclosed in q.
[[nodiscard]] strvec quote_argv(const strvec& v, char q, bool for_expansion);

// `text` with a backslash before every character of
// " \t\"`'$\\;:@&|^()[]?*<>#", for handing a word to another program's
// reader.
[[nodiscard]] std::string quote_specials(std::string_view text);

// `text` without its quote pairs: the characters between a single or double
// quote and the next quote of the same kind are kept as written (so a double
// quote inside single quotes stays); a quote without its match is dropped
// alone.
[[nodiscard]] std::string strip_quotes(std::string_view text);
