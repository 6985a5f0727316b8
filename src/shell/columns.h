#pragma once
// The column layout of lists of names (commands, functions, files, help
// topics), as the listing commands and completion show them.

#include <string>
#include <vector>

#include "general/strvec.h"

// Lays `words` (each from character `offset` on) out in columns within an
// 80-character line, at most 8 columns.  With a null `out` the lines are
// printed; otherwise they are appended to *out.  Returns the number of lines.
int print_columns(const strvec& words, size_t offset, strvec* out);
int print_columns(const std::vector<std::string>& words, size_t offset, strvec* out);
