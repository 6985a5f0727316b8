#pragma once
// Folder status formats: the small format language that describes a
// folder in the terminal prompt, the folder title, the status line after
// folder changes and the $(format) expansion of the command language.
//
// A format is read left to right:
//   "\n" or "\r"  a line end;  "\t"  blanks to the next multiple of 8 columns
//                 (eight at a multiple);  "\" and a character  that character
//   %m  the current message number (0 in a folder without messages)
//   %t  the number of messages;  %n, %u, %d  new, unread and deleted ones
//   %F  the folder's name;  %f  its last component (the system mailbox's
//       display name for the mailbox); both followed by a mark for a
//       preserved copy (23916) or a read-only folder (23917)
//   %$  a variable reference beginning at the "$": its value
//   %D %M %N %T %W %Y %y  the current date and time, formatted by the run of
//       letters of "DdMmNnsTtWYy" that begins there
//   %%, and "%" before any other character: that character
//   "!"  the next history event number in an interactive terminal shell
// The name is the folder's path in an interactive shell and catalogue text
// 24212 otherwise.

#include <string>
#include <string_view>

struct msg_folder;

// `format` expanded for `folder`.
[[nodiscard]] std::string format_folder_prompt(const msg_folder& folder, std::string_view format);

// The title line of a folder's slot: "[slot]" with "+" for the current
// folder, "-" for the previous one, else a blank, and the variable
// folder_title (else 23919 for one message, 23920 otherwise) expanded for
// the folder.  Refreshes its counts of new, unread and deleted messages and
// clears MF_NEW_MAIL when no message has ARRIVED.
[[nodiscard]] std::string format_folder_title(msg_folder& folder);

// With `prompt`, prints the current folder through the prompt format (the
// variable prompt, "Msg %m of %t: " when unset); otherwise shows the current
// folder's title line as the folder title.
void print_folder_status(bool prompt);

// Fills the seams of the command language and the folder table that the
// formats answer: $(format), the terminal prompt and the folder title.
void install_folder_prompt_hooks();
