#pragma once
// The title line of a slot of the open-folder table, as the folder command
// lists the open folders, and a folder's display name.

#include <string>

struct msg_folder;

// The title line of slot `index` (or of `fld` when given): "[n]" and a
// mark ("+" current, "-" the previous folder) and the folder's status.
// Refreshes mf_new, mf_unread and mf_deleted.
[[nodiscard]] std::string format_folder_title(int index, msg_folder* fld);

// The folder's display name: the system mailbox's for slot 0's record, a
// numbered name for a folder that is never written back, otherwise the
// abbreviated path ("" without a name).
[[nodiscard]] std::string folder_label(const msg_folder& fld);
