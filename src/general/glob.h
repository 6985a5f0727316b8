#pragma once
// Pattern matching of words and file names.
//
// Patterns: "*" any run, "?" any one character, "[set]" one character of a
// set of characters and ranges (no negation), "{a,b}" alternatives (nesting
// allowed), and "=" quoting the next character, also inside a set.  Case is
// significant.

#include <string>
#include <vector>

#include "general/strvec.h"

// 1 when the whole of `string` matches `pattern`, else 0; 0 for a null
// argument.  A set that does not close, a range written as a character, "-"
// and "]", and a "{" without its "}" match nothing.  Braces pair as the text
// reads (a "{" or "," inside a set counts for them too), and a set ends
// inside the alternative that holds it.  The time taken is at most
// proportional to the pattern's length times the string's.
[[nodiscard]] int glob_match(const char* string, const char* pattern);
