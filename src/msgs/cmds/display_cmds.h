#pragma once
// The message display commands: display and its synonyms (print, type,
// read, p, t, and the capitalised forms that show all headers), next,
// previous, "+", "-", top, pinup, and the summary commands from and
// msg_list.
//
// The commands decide which messages are shown, in which order, with which
// display flags, and whether to ask between messages; display_msg
// (msgs/msg_flags.h) shows one and marks it read.  The set a command
// leaves behind holds exactly the messages it showed (or listed).

#include <cstdint>

#include "general/strvec.h"
#include "msgs/folder/copy_opts.h"
#include "msgs/folder/msg_flags.h"

struct msg_group;

// Display flags: the copy flags the commands hand to display_msg
// (msgs/msg_flags.h, beside DISPLAY_NO_PAGING for "+" and "-"), and the
// pin-up, which becomes display_msg's DISPLAY_NEW_WINDOW.  The four header
// selections come from the variable display_headers; a capitalised command
// name asks for all headers, "-N" for none.
inline constexpr uint32_t DISPLAY_NO_HEADERS = COPY_BODY_ONLY;
inline constexpr uint32_t DISPLAY_ALL_HEADERS = COPY_ALL_HEADERS;
// Only the top lines (toplines).
inline constexpr uint32_t DISPLAY_TOP = COPY_TOP_LINES;
// The retained headers only.
inline constexpr uint32_t DISPLAY_RETAINED = COPY_RETAIN_ONLY;
// Every header the ignore list leaves, whatever the retain list says.
inline constexpr uint32_t DISPLAY_UNIGNORED = COPY_NO_RETAIN;
// A window of its own.
inline constexpr uint32_t DISPLAY_PINUP = 0x80000;
inline constexpr uint32_t display_header_bits =
    DISPLAY_NO_HEADERS | DISPLAY_ALL_HEADERS | DISPLAY_RETAINED | DISPLAY_UNIGNORED;

// The header selection the variable display_headers asks for: its words
// (separated by tabs, blanks or commas) are looked for in the order "all"
// (DISPLAY_ALL_HEADERS), "none" (DISPLAY_NO_HEADERS), "retained",
// "standard" (0), "unignored"; the first found decides.  0 when the
// variable is unset or names none of them.
[[nodiscard]] uint32_t hdr_display_flags();

// From `start`, steps through the shown messages (next_msg) by `step` (+1
// or -1) and returns the first that is a member of `group`; `start` when
// the walk ends without one or comes round to `start`.
[[nodiscard]] int next_in_group(int start, const msg_group& group, int step);

// display, Display, next, previous, "+", "-", top, pinup, Pinup and the
// synonyms.  With a message list the listed messages are shown in order,
// asking before each one after the first: in the windows yes, no or
// cancel; on the console, when a user is there to answer (a terminal),
// the more prompt, where "q" or the end of input ends the walk and another
// key shows the message (from a script or a pipe every message is shown);
// without one the current message (display, top, pinup), the next one
// ("next", and the current one itself while it is unread), the one after
// ("+") or the one before ("-", previous).  Input piped into the command is
// taken as its list.  Returns -1 after a warning when the folder is empty
// or there is no such message (the current message then stays at the last,
// respectively the first, message), else 0; the set holds the messages
// shown.  Refused silently while start-up files are read; input that is not
// a terminal (a script, a pipe) is no reason to refuse.  argc 0 shows the
// next message.
int ov_display(int argc, strvec& argv, msg_group* group);

// from, f and msg_list.  The listed messages (default: the current one) go
// to the set; from prints the summary line of each.  "from + list" and
// "from - list" also make the last (respectively the first) of them
// current; "+" or "-" alone moves the current message one forward or back
// first.  Words after the list make from a search: the messages whose
// author matches the words (within the list, or in all messages without
// one) are the set.
int ov_from(int argc, strvec& argv, msg_group* group);

// Enters the commands into the command table.
void register_display_commands();

// Fills the seams that showing messages answers: the display of a message
// list typed as a command, and what the interposers of message operations
// need of the current folder.
void install_display_seams();
