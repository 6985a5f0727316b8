#pragma once
// Message status in words: the one-letter vocabulary of status bits, the
// text form of a status word, the commands flags, hide and unhide, the set
// of messages the windows leave out of their lists, and the display of one
// message through the pager.
//
// Status letters (each sets some bits and clears others):
//   ! x  ARRIVED            A a  ATTACHMENT        D d  DELETED
//   H h  HIDDEN, clears UNHIDDEN                   M    MIME
//   N n  UNREAD, clears OLD O o  OLD               P    PRESERVED
//   R    OLD, clears UNREAD S s  SAVED             U u  UNREAD and OLD
//   V v  UNHIDDEN, clears HIDDEN                   f    FORWARDED
//   p    PRINTED            r    REPLIED
// The same letters are read by the "status" pseudo-header and the headers
// selections.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "general/engine_record.h"
#include "general/strvec.h"

struct msg_group;
struct msg_folder;
struct msg_rec;

// The status bits a flags assignment replaces: every bit a letter names but
// ATTACHMENT and MIME, which, like the other bits that describe what the
// message is and where it lies (INDEXED, HAD_STATUS, FOLDER_INDEX, ...),
// an assignment keeps.
[[nodiscard]] uint32_t status_letter_bits();

// Adds the bits of status letter `letter` to `set` and to `*clear`; without
// a clear mask the clear bits are taken out of `set` instead.  False (and
// nothing changed) for a character that is no status letter.
bool flag_letter_to_bits(char letter, uint32_t& set, uint32_t* clear);

// The status letters of a status word, from bit 0x1 upward ("!", "S", "r",
// "f", "p", "D", "P", then "U" or "N" for UNREAD with or without OLD, "O" or
// "R" for OLD with or without UNREAD, "A", "M", "H").  With `verbose` the
// names of the bits are printed too (gui_print), separated by blanks.
[[nodiscard]] std::string flags_to_text(uint32_t status, bool verbose);

// Prints "+ " when the message is marked, then "<name> " for every other
// priority it has that has a name.
void print_priorities(const msg_rec& msg);

// The commands flags, hide and unhide:
//   flags [+|-][letters|m] ... [message list]
//   hide [message list]      unhide [message list]
// flags assigns the status the letters name ("+" adds, "-" removes, "m"
// the mark in adding or removing mode); without letters it describes each
// message.  hide marks messages hidden in the windows, unhide takes the
// mark off.  0, or -1 after a report (a word that is neither letters nor a
// message list: 24220).
int ov_flags(int argc, strvec& argv, msg_group* group);

// Recomputes the set of messages the windows hide (the folder's
// mf_hidden) from the variable hidden and the hide marks.  Returns how
// many messages left the set; `count` receives how many are in it.  Only
// under the windows (a front end not of the terminal's kind); otherwise both are 0.
int update_hidden(msg_folder& folder, int& count);

// Pager flags display_msg takes from its caller.
enum : uint32_t {
    DISPLAY_NEW_WINDOW = 0x8,  // the message gets a window of its own
};
// Copy flag a caller of display_msg sets to show the message without pauses.
inline constexpr uint32_t DISPLAY_NO_PAGING = 0x4;

// Shows message n (0-based) of the current folder through a message pager
// and marks it read.  A deleted message (unless show_deleted is set) is
// shown only after a yes to 24150, and is undeleted; the interposers of
// "undelete" and "display" may refuse.  `copy_flags` go to copy_msg with
// COPY_DISPLAY and COPY_DROP_SEPARATORS (and COPY_BODY_ONLY with
// COPY_TOP_LINES).  Returns the pager's closing result (0, or -1 when the
// pager failed), the answer or the interposers' negative result that
// refused, or 0 when no window could open.
int display_msg(int n, uint32_t copy_flags, uint32_t pager_flags);

// Enters flags, hide and unhide into the command table.
void register_msg_flags_commands();
