#pragma once
// Renaming and removing folder files, and the sort of new mail in the
// system mailbox.
//
// rename never overwrites a file: the new name is taken with
// renameat2(RENAME_NOREPLACE), or, where the file system cannot do that,
// with link and unlink (a link refuses an existing name too); when neither
// works the rename is refused.  A mail file is renamed while its mailbox
// lock is held, so that no delivery agent writes into it half-way.  An
// open folder keeps its slot, its messages and its private file; only
// its record takes the new name, so that it is written back there.  The
// folder's index file follows it through the seam rename_index.

#include <cstdint>
#include <functional>
#include <string>

#include "general/strvec.h"

struct msg_group;

// What other units supply to these commands (part of the engine record).
struct FolderRenameSeams {
    // Moves the index file of the folder at `old_path` to where the index of
    // `new_path` belongs; 0 when moved or there was none.  Empty: the
    // folders keep no index files.
    std::function<int(const std::string& old_path, const std::string& new_path)> rename_index;
    // Removes the index file of the folder at `path` (asking first when
    // `ask`); 0 when removed or there was none, 1 when the user said no.
    // Empty: the folders keep no index files.
    std::function<int(const std::string& path, bool ask)> remove_index;
    // Writes the open folder back and closes it in its slot; 0 when done.
    // Empty: open folders are refused by remove_folder.
    std::function<int(struct msg_folder& folder)> close_folder;
};
[[nodiscard]] FolderRenameSeams& folder_rename_seams();

// Renames the folder file (or directory folder) at `old_path` to
// `new_path`, both absolute.  Refused (reported, -1): a folder of the new
// name is open (23964); the old folder is open read-only (23966); the new
// name exists (23967); the old one cannot be locked or renamed (23970).
// An open folder of the old name takes the new name.  0 when renamed.
int rename_folder(const std::string& old_path, const std::string& new_path);

// rename [old] new: renames the current folder (one name) or the folder
// `old` to `new`; names are expanded as folder names and made absolute.
// Only in the interactive shell, never with a piped message set, and
// silently not while refreshing is off.  0 when renamed (-1 when the
// command's input or output is piped), -1 after a report.
int ov_rename(int argc, strvec& argv, msg_group* group);

// Flags of remove_folder.
enum : uint16_t {
    RF_ASK_NOT_FOLDER = 0x1,  // ask before removing what is no folder
    RF_INTERACTIVE = 0x2,     // ask about a mail file; a name may end in "/"
    RF_KEEP_OPEN = 0x8,       // close no open folder; a missing file is no error
    RF_INDEX_ONLY = 0x10,     // remove only the index file
};

// Removes the folder `name` (expanded as a folder name): a mail file or an
// empty file as a file, an empty directory as a directory; a directory
// with entries is refused.  An open folder of that path is written back
// and closed first (unless RF_KEEP_OPEN).  Then its index file goes.
// 0 removed or nothing to do, 1 refused (by the rules or the user), -1
// failed.
int remove_folder(const std::string& name, uint16_t flags);

// The sort queued by the new-mail check after new mail reached the system
// mailbox: clears MF_SORT_QUEUED, and when the system mailbox is in use
// with at least two messages and both always_sort and sort are set, runs
// "sort <value of sort>" on it (made current for the time, MF_SORTING set
// meanwhile), saying so unless quiet holds "newmail".  The new-mail check
// is what sets MF_SORT_QUEUED and queues this call once the engine is
// idle; until it does, nothing here calls it.
void sort_new_mail();

// Enters rename into the command table.
void register_folder_rename_commands();
