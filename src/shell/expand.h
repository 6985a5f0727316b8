#pragma once
// Variable expansion: the "$" references of a command line replaced by their
// values and a "~" that begins a word by a path, before the line is split
// into its final words.
//
// References:
//   $name ${name}   the variable (shell/expand_magic.h: var_lookup); an unset
//                   one is an error (26508)
//   $?name ${?name} "1" when the variable has a value, else "0"; never fails
//   $# $* $N        the current user function's argument count (its name not
//                   counted), its arguments joined by blanks, its argument N
//                   (0 the name; empty beyond the last).  Outside a function
//                   $# is "0", $* empty and $N an error.  A digit run
//                   followed by a letter or "_" is malformed.  An argument
//                   that was a data word is data again: $N of it, and its
//                   own word of $* (without modifiers; with them the whole
//                   value is data)
//   $$              the process number (${$} when braced)
//   $%fmt $[fmt]    a header-summary format for the current message: "%fmt"
//                   runs to the next blank, backslash, ";", "|", quote or
//                   "$" (in braces also to the "}"), "[fmt]" to its "]"
//   $(fmt)          a folder-status format for the current folder; "\n" and
//                   "\t" in it are a line end and a tab
// A variable whose value was set from data (shell/option_list.h) expands
// to data, and so do the formats: data goes into the line as exactly one
// word, marked as data.
// A "$" at the end of the text or before white space stands for itself.
// Modifiers follow after ":" and may be chained:
//   :(word)  the word when it is one of the value's words (split at blanks,
//            tabs and commas, case ignored), else empty; in a test "1"/"0"
//   :N       the value's N-th word (from 1) as the plain split gives it
//   :h :t    up to / after the last "/" or "\" (the whole value without one)
//   :l :u    ASCII lower / upper case
// Only the first letter of a modifier counts; the letters, digits and "_"
// after it belong to it.  Another letter is an error (26926); a ":" that is
// followed by no letter, digit or "(" is not a modifier and stays as text.
// A test takes only the membership modifier; there a ":" ends the name.
// Other malformed references report 26928.  Every error is printed as plain
// output, and the reference fails.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "general/strvec.h"
#include "shell/argv.h"

// One reference, expanded.
struct VarRef {
    std::string value;
    size_t end = 0;  // the position just after the reference (after a "}")
    // The value is data (made from a message or a folder, or a variable or
    // argument that holds such text): it goes into a command line as exactly
    // one word.
    bool from_message = false;
    // Set when the value stands for words of which some are data ($* of
    // such arguments): `value` is them joined by blanks, and each goes into
    // the line as a word of its own, a data word as one data word.
    std::optional<strvec> words;
};

// Expands the reference whose "$" stands at position `dollar` of `text`.
// Nothing after printing the error.
[[nodiscard]] std::optional<VarRef> expand_variable(std::string_view text, size_t dollar);

// A part of a command line, expanded.
struct ExpandedPart {
    std::string text;
    // The position in the source text of the unquoted ";" that ended the
    // part (not copied into `text`), or npos when the part ran to the end.
    size_t stop = std::string::npos;
    // Where data stands in `text`, so the split can tell which words hold
    // it (shell/argv.h).
    DataRanges data_ranges;
};

// Expands the command text from position `from` up to the first ";" that
// stands outside quotes and is not escaped (or the end): single quotes keep
// their text as written; outside double quotes a backslash keeps the next
// character as written; each reference's value is quoted (general/quote.h) so
// that the split reads back exactly its characters and never a separator,
// a quote or a reference in it.  An unquoted variable's blanks still part
// words, as a variable holding several words is meant to; a value made from
// a message or a folder always reads back as one word.  Then every "~" that
// begins a word of the expanded part outside quotes, with the characters up
// to the next "/", "\", blank, quote, ";" or "|", is replaced by the path
// the variables' hook expand_path gives for it (one word); without the hook
// it stays as written, and a failure prints "word: reason" and fails.
// Nothing when a reference or a "~" word failed (after its report).  Cost
// is linear in the part and the values inserted; the text after the ";" is
// not read.  `data` (may be null) are data ranges of `text`: what lies in
// them lies in data ranges of the result.  They stand on quoted text (as
// quote_data_word makes it), which the expansion copies as it stands.
[[nodiscard]] std::optional<ExpandedPart> expand_part(std::string_view text, size_t from,
                                                      const DataRanges* data = nullptr);

// Expands a whole command text in place: its first part as expand_part
// does, and the rest from the ";" on appended unchanged (each later part is
// expanded when its turn comes).  False when the expansion failed; the text
// is then unchanged.
[[nodiscard]] bool expand_vars(std::string& text);

// The same on a text given: the expanded text, or nothing after a failure.
[[nodiscard]] std::optional<std::string> expand_vars_str(std::string_view text);
