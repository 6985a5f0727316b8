#pragma once
// Keeping what only a folder's private file holds.
//
// Some messages of a writable folder live only in its private file
// (IN_PRIVATE): merged from another file, undigested, edited.  They are
// never dropped with it.  Right after a load of the whole folder file the
// private file is marked as holding only what the file holds (messages
// whose separator the load rebuilt); a message of the private file that
// lies beyond that mark and whose bytes (after its separator line, which a
// load may rebuild) the file does not hold beyond the part that was loaded
// is the private file's own.  Such messages are written, in the
// folder's own format, to a new file "<name>.kept" ("<name>.kept.1" and on
// when that exists, created exclusively, mode 0600) in the folder
// directory, else the home directory, else the private temporary
// directory, and the user is told its name.

#include <optional>
#include <string>

#include "msgs/mime/mail_result.h"

struct msg_folder;

// Marks `f`'s copy as holding only what its file holds (after a load of
// the whole file, or once the copy's own messages were kept).
void mark_folder_copy(const msg_folder& f);

// Forgets the mark of a folder that is closed: every message of a copy
// without a mark is judged by the whole folder file.
void forget_folder_copy(const msg_folder& f);

// Hands the mark of `from` to `to` (a preserved copy takes over the copy).
void move_folder_copy_mark(const msg_folder& from, const msg_folder& to);

// Keeps aside what only the private file of `f` holds.  The name of the
// file the messages went to, with the warning (23913) that says so;
// nothing when there were none (or `f` has no private file, or is a
// directory folder).  A failure (23914) when they could not be kept: then
// they stay only in the private file, which the end of the program
// removes.  Either way the caller shows what the result carries.
[[nodiscard]] MailValue<std::optional<std::string>> keep_copy_only_messages(msg_folder& f);

// keep_copy_only_messages for every open writable folder: the end of the
// program, whatever ended it (a boundary: it shows what each says).
void keep_all_copy_only_messages();
