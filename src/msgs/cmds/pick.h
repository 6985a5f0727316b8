#pragma once
// Searching messages: the command search (synonym pick), which selects the
// messages of the current folder whose text, header fields, dates or
// priorities match its arguments and leaves them as the command's set.
//
// Options, each a word of its own, taken until the first word that is none
// ("-e" ends them and takes the next word as the pattern):
//   +N  at most the first N matches      -N  only the last N matches
//   -a, -ago  a date relative to now ("2w", "-1 month", "+3d")
//   -b d1 d2  dated between the two days, both included
//   -d date   dated that day; "-date" on or before, "+date" on or after
//   -f author  -s subject  -t recipients  -h name  the named header(s)
//   -i ignore case  -n plain text  -x invert  -B bodies only
//   -X the alternative regular-expression syntax (0x40 instead of 0x84)
//   -p priorities  messages with any of them (the pattern is then not tested)
//   -r list  search only these messages
// Dates are "month/day/year" with any field empty for today's; two-digit
// years 00 to 49 are 2000 to 2049.  Dates compare by their seconds.  The
// words after the options, joined by blanks, are the pattern.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "msgs/folder/pick_scan.h"

// Reads the options of a search from `words` (the words after the command
// word) into pick_state(), which it resets first.  -r fills `input` (cleared
// first unless the input is piped).  The options end at the first data
// word: text from a message is a pattern, never an option.  An unknown
// option is reported as every command reports one (shell/cmd_options.h).
// Returns the index of the first word of the pattern (words.size() when
// there is none), or -1 after a reported error; errors marked so clear
// `result`.
[[nodiscard]] int pick_parse_options(std::span<const Word> words, msg_group& input,
                                     msg_group& result);

// Reads a date word (-d, -b) into `date`: an optional "-" (on or before) or
// "+" (on or after), then "month/day/year", empty fields taking today's
// values.  False after a report (24255 to 24257).
[[nodiscard]] bool parse_pick_date(std::string_view text, PickDate& date);

// Reads a relative date (-a) from `words`: an optional "-" or "+", then
// items of a number and a unit (d, w, m, y by their first letter) taken
// back from now.  The number of words used, or -1 after a report.
[[nodiscard]] int parse_pick_ago(std::span<const Word> words, PickDate& date);

// The sentence that says what a search looks for, from pick_state().
[[nodiscard]] std::string describe_search();

// Runs a search: parses `words`, looks at the messages of `input` and
// leaves the matches in `result`.  With `verbose` (and outside the windows)
// the description is printed.  The number of matches, or -1 after a report.
[[nodiscard]] int pick_search(std::span<const Word> words, msg_group& input,
                              msg_group& result, bool verbose);

// The command search and pick.  0 on success (the set holds the matches,
// whose summaries are printed unless the output is piped), -1 on error.
int ov_pick(int argc, strvec& argv, msg_group* group);

// Enters the command into the command table.
void register_pick_commands();
