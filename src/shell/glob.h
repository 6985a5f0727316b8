#pragma once
// Pattern matching of words and file names, and the column layout of lists.
//
// Patterns: "*" any run, "?" any one character, "[set]" one character of a
// set of characters and ranges (no negation), "{a,b}" alternatives (nesting
// allowed), and "=" quoting the next character.  Case is significant.

#include <string>
#include <vector>

#include "shell/strvec.h"

// 1 when the whole of `string` matches `pattern`, else 0; 0 for a null
// argument.
[[nodiscard]] int glob_match(const char* string, const char* pattern);

// Lays `words` (each from character `offset` on) out in columns within an
// 80-character line, at most 8 columns.  With a null `out` the lines are
// printed; otherwise they are appended to *out.  Returns the number of lines.
int print_columns(const std::vector<std::string>& words, size_t offset,
                  std::vector<std::string>* out);
