#pragma once
// The tests of the script word "if".
//
// A test is one of:
//   word                a keyword (redirect, is_shell, is_sending, hdrs_only,
//                       is_vesk, is_gui, istool, is_fullscreen, iscurses),
//                       or a number (true when it begins with a digit and is
//                       not 0); any other word is false
//   -e file             the file exists (examining it does not fail because
//                       it, or a directory on its path, is missing)
//   -z file             the file exists and is empty
//   -F path             the path is a folder
//   left op right       a comparison: == != < <= > >= (numbers when both
//                       words are numeric, else texts), or a glob match of
//                       the pattern right against left with =~ (any operator
//                       whose second or last character is "~"), negated by !~
// A single-word or file test is negated by "!" before its word or as a word
// of its own; a negated test is always a single-word or file test (further
// words are ignored), and a word that is no test stays false when negated.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "general/strvec.h"

// The result of a test.  A malformed test (reported) counts as false.
struct IfResult {
    bool value = false;
    bool malformed = false;
};

// Evaluates the words after "if" (already expanded).  `file` and `line`
// name the script line in the reports: no test (26902), a "!" with nothing
// after it (26903), a file test with more than one file (26904), a
// comparison of another word count (26906), an unknown operator (26907).
// Numbers are read as atoi reads them, in 64 bits (saturated), so no value
// wraps into another.
[[nodiscard]] IfResult eval_if_test(std::span<const Word> words, std::string_view file,
                                    int line);

// The folder test of "-F": the kind of the path (bit 8 set for a folder).
// The folders install it; until then no path is a folder.
using folder_kind_fn = std::function<int(const std::string& path)>;
void set_folder_test(folder_kind_fn fn);
