#pragma once
// The command history: the lines the terminal command loop ran, numbered,
// for history references ("!" in a command line), and the history command.
//
// Only the terminal command loop adds lines; lines given to cmd_line are
// not recorded, so under the windows the history stays empty.  The list,
// its counter and size and the print-only mark are part of the engine
// record.

#include <cstddef>
#include <string>
#include <string_view>

#include "general/strvec.h"

struct msg_group;

// One remembered line: its number and its words after history expansion,
// before alias expansion (split without expansion, quotes kept).
struct HistoryEntry {
    size_t number;
    strvec words;
};

// Adds a copy of `words` as a new entry numbered with the incremented
// counter, then drops the oldest entries until the list holds the size's
// number of the newest ones.  Running out of memory is reported (the line
// is then not remembered).
void add_history(const strvec& words);

// Sets how many lines are kept; 0 and below keep one.  Entries beyond the
// new size are dropped at once.
void set_history_size(int n);

// The number of the last entry added (0 before the first) and the size.
[[nodiscard]] size_t history_counter();
[[nodiscard]] size_t history_size();

// The entry of `number`, or null when it is not (or no longer) kept.  The
// entry is borrowed until the next add_history or set_history_size.
[[nodiscard]] const HistoryEntry* history_entry(size_t number);

// The outcome of a search of the history.
struct HistorySearch {
    enum class outcome { found, none, error } result = outcome::none;
    size_t number = 0;  // found: the entry's number
    std::string error;  // error: the text to report, without a line end
};

// Finds the newest entry that matches `text`.  With `pattern` the text is a
// regular expression searched for anywhere in the entry's words joined by
// blanks; a pattern that does not compile or is too complex to match is an
// error, not "no match".  Otherwise the text must begin the entry's first
// word.
[[nodiscard]] HistorySearch history_search(std::string_view text, bool pattern);

// The print-only mark, set by the ":p" modifier of a history reference: the
// terminal command loop runs nothing for a line that sets it.
void history_set_print_only();
void history_clear_print_only();
[[nodiscard]] bool history_print_only();
// Returns the mark and clears it.
[[nodiscard]] bool history_take_print_only();

// The history command:
//   history [-h] [-r] [count]
// lists the last `count` entries (all that are kept by default), oldest
// first, each as its number and its words; -r lists them newest first and
// -h leaves the numbers out.  Any other option letter shows the command's
// help.  An empty history and a count that does not begin with a digit are
// reported (-1).  The listing reads as a failure (-1) while the command's
// output or input is piped, else 0.
int ov_history(int argc, strvec& argv, msg_group* group);

// Enters the history command into the command table and makes the size
// follow the variable history (its present value included).
void register_history_commands();
