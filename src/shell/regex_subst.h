#pragma once
// Replacing a match of a regular expression in a list of words, for the
// ":s" modifier of history references.

#include <string>
#include <string_view>

#include "general/strvec.h"

enum class subst_outcome {
    replaced,  // the first match was replaced
    no_match,  // no word holds a match; the words are unchanged
    error,     // the pattern does not compile or is too complex to match
};

struct SubstResult {
    subst_outcome outcome = subst_outcome::no_match;
    // For an error, its text (no line end): the compiler's message, or the
    // one saying the pattern was too complex to match.
    std::string error;
};

// Compiles `pattern` under the syntax word in force and replaces, in the
// first word of words[first, last) that holds a match, the first match by
// `replacement` taken literally.  The words outside the range, and every
// word when there is no match or an error, are left as they are.  A search
// that runs out of its step budget is an error, never "no match".
[[nodiscard]] SubstResult regex_subst(strvec& words, size_t first, size_t last,
                                      std::string_view pattern, std::string_view replacement);
