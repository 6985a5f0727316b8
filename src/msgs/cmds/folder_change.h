#pragma once
// Changing folders: the folder-level operations beneath the folder
// command.  Opening a folder in place of the current one or in a new slot,
// making an open folder current, writing folders back and closing them,
// settling the preserved copies of a folder, and closing every folder at
// the end.
//
// A writable folder is read from its file, and from its private file for
// the messages the folder file does not hold (merged into it, undigested,
// edited).  Those are never dropped: when a folder is left without being
// written back, those messages are kept in a new file of the folder
// directory (else the home or the temporary directory) and the user is
// told its name.
//
// These operations show nothing of what went wrong: it comes back in their
// result (msgs/mime/mail_result.h), which the command reports.

#include <cstdint>
#include <functional>
#include <string>

#include "msgs/mime/mail_result.h"

struct msg_group;
struct msg_folder;

// The open flags: what the folder command makes of its options, passed
// down to the operations below.
enum : uint32_t {
    OF_NO_UPDATE = 0x1,   // do not write back the folder being left
    OF_NO_HEADERS = 0x2,  // no header summary after the change (always for update)
    OF_READONLY = 0x4,
    OF_FRESH = 0x8,  // the slot is fresh: nothing in it to leave or write back
    OF_CLOSE = 0x10,
    OF_LIST = 0x20,    // list the open folders
    OF_FILTER = 0x40,  // run the filters after loading
    OF_NO_FILTER = 0x80,
    OF_KEEP_PREV = 0x100,  // a closed current folder does not become the previous one
    OF_INDEX = 0x200,
    OF_NO_INDEX = 0x400,
    OF_WATCH = 0x800,
    OF_NO_WATCH = 0x1000,
    OF_NEVER_UPDATE = 0x10000,
    OF_QUEUE = 0x100000,  // the offline queue folder
};

// What the folder command calls of the units that stand beside it.  Each
// is filled by its owner; one left empty is done without, as said.
struct FolderCmdSeams {
    // Writes the current folder's index so that its status survives a
    // reload; 0, or -1 on failure.  Empty: no index (-1).
    std::function<int()> write_index;
    // Shows the summaries after a folder became current on a terminal
    // (the folder status line, then the headers around message `current`,
    // 1-based).  Empty: nothing is shown.
    std::function<void(int current)> show_headers;
};

[[nodiscard]] FolderCmdSeams& folder_cmd_seams();

// Leaves (writing back unless `flags` say otherwise) or updates what `fld`
// holds and loads `path` into it (null: only leave it).  `size`: the folder
// file's size.  What went wrong is carried by the result for the command to
// report (msgs/mime/mail_result.h), with one exception: once the new folder
// is loaded, what was said so far (the write-back, the load's warnings) is
// shown before its summaries are listed, and the result carries only what
// comes after.  A success may carry warnings (a folder loaded with errors,
// 23893); after a failure the folder that was current stays current.
[[nodiscard]] MailResult open_folder(const std::string* path, msg_folder& fld, msg_group* group,
                                     uint32_t flags, int64_t size, bool is_update);

// Makes `fld` (which has a name) current; the result carries what the
// check for new mail that follows could not do.
[[nodiscard]] MailResult change_folder(msg_folder& fld, msg_group* group, uint32_t flags);

// The question whether to write a folder back, governed by the variable
// verify.  0 to go on, -1 to stop; may set OF_NO_UPDATE in `flags`.
int confirm_update(msg_folder* fld, uint32_t& flags, bool is_update);

// Writes back (unless told not to) and closes one folder.  `text`: the
// progress text; null closes quietly.  A failure when it could not be
// written back (it then stays open).
[[nodiscard]] MailResult shut_folder(msg_folder& fld, uint32_t flags, const char* text);

// Closes every open folder from the last slot to the first (on quit).  With
// OF_NO_UPDATE nothing is written back.  `ask`: ask for each folder that
// needs an update.  It stands for the quit command: each folder's failure
// is reported as that folder is closed.  1 when every folder was closed, 0
// when the user cancelled or a close failed.
int update_all_folders(uint32_t flags, const char* text, bool ask);

// Settles the preserved copies of the current folder before it is written
// back or closed.  A failure when the user stopped it (cancelled, nothing
// to show) or a copy could not be closed.
[[nodiscard]] MailResult leave_folder(bool is_update, const char* text);

// The current folder's file changed under it: its loaded state is kept as
// a read-only preserved copy in a new slot and the folder is emptied for
// reloading.
void save_status_index();
