#pragma once
// Splitting a command line into words.

#include <optional>
#include <string>

#include "shell/strvec.h"

// A separator token: a ";" or "|" that stood unquoted and unescaped in the
// text.  It is stored so that it differs from an ordinary word ";" or "|".
std::string make_separator_token(char c);
[[nodiscard]] bool is_separator_token(const std::string& word);
// The separator character of a token (';' or '|'), 0 for any other word.
char separator_of(const std::string& word);

struct SplitResult {
    strvec words;
    // The number of words, or -1 when a quote was left open (the words are
    // still given).
    int count = 0;
};

// Splits `text` into words at blanks and at unquoted ";" and "|", honouring
// single and double quotes and the backslash.
//
// Without `expand` the quotes stay in the words and ";" and "|" are ordinary
// words.  With `expand` quotes are removed, unquoted ";" and "|" become
// separator tokens, a backslash before them makes them ordinary characters,
// and the text after a ";" token is kept unsplit as the last word, so that it
// is expanded only when its turn comes; an unmatched quote is reported.
// Nothing when the text holds no word.
std::optional<SplitResult> mk_argv(const std::string& text, bool expand);
