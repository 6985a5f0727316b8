#pragma once
// Message-list expressions: the text in which users name a set of messages
// of the current folder, and the text form a set is handed on in.
//
// The text is a sequence of items, blanks and tabs between them:
//   n            message number n (1 to the number of messages)
//   ^ . $        the first, the current and the last message
//   a-b          the messages from a to b (a and b any of the above)
//   *            every message
//   ,            a separator
//   { ... }      the items inside remove messages instead of adding them
//                ("*" inside removes every message)
//   `command`    the messages the command produces (as those pick selects)
// Any other character ends the list.  Numbers are 1-based; bit i of a set
// stands for message i+1.
//
// The pattern-matching services share one compiled regular expression,
// which each compilation replaces (it lives in the engine record).

#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"
#include "msgs/mime/mail_result.h"

struct msg_group;

// Parses a message list at the start of `text`.  With a group, the messages
// are added to it (removed inside braces), the group growing as needed; on
// an error the group is emptied and the failure says why.  Without a group
// only the syntax is checked: a failure has no text and no command runs.
// Returns the position in `text` where the list ended (the first character
// that is not part of it).
[[nodiscard]] MailValue<size_t> str_to_msg_group(std::string_view text, msg_group* group);

// Parses the longest leading part of `text` that can be a message list,
// leaving out a last word that is only partly one (so "12abc" is no list),
// into `group`.  When the list takes nothing, the first character of the
// text decides: "$" adds the last message, "^" the first, and "." (or any
// other text, unless the command's input is piped) the current one.
// The text from `data_from` on came from a message: it is literal, never
// list syntax and never a backquoted command; the list ends before it, and
// its first character names no default.  Returns the end of the list in
// `text`, or the failure (the group is then empty).
[[nodiscard]] MailValue<size_t> parse_msg_list(msg_group& group, std::string_view text,
                                               size_t data_from = std::string_view::npos);

// Runs the command between the backquote at text[open] and the next one,
// with its output treated as piped, and leaves the messages it produced in
// `group` (which is emptied first).  Returns the position after the closing
// backquote, or the failure: no closing backquote or a blank command (with
// its text); a command that could not be run or that failed (without one:
// the command has said why itself).
[[nodiscard]] MailValue<size_t> run_backquote_list(std::string_view text, size_t open,
                                                   msg_group& group);

// The text form of a set, for handing it on: its members below the current
// folder's number of messages in ascending order, runs of three or more as
// "first-last", others as single numbers, separated by commas ("1-3,5,7,8").
// An empty set gives an empty text.
[[nodiscard]] std::string msg_group_to_str(const msg_group& group);

// Whether `text` holds a match of `pattern`.  The pattern is compiled when
// `recompile` asks for it or when none has been compiled yet; otherwise the
// last one compiled is used.  False when the pattern does not compile or the
// search is too complex to finish.
[[nodiscard]] bool regex_search_str(std::string_view text, std::string_view pattern,
                                    bool recompile);

// The command match: "match pattern string".  Sets __match_N, __start_N and
// __len_N (N 0 to 9: the whole match and the groups) for the groups that
// took part, unsets them for the others, and sets __matches to the number
// of groups that took part.  Returns 0 for a match, 1 for none (__matches is
// then unset), -1 for missing arguments or a pattern that does not compile.
int ov_match(int argc, strvec& argv, msg_group* group);

// Enters match into the command table.
void register_msg_list_commands();
