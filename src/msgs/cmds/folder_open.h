#pragma once
// Opening a folder directly, in the form the tests of the loader need, and
// a listing of the message records the load made.
//
// open_folder_path loads the folder at `path` into a new slot
// of the open-folder table (slot 0 for the system mailbox) and makes it
// current; an already open folder of that path is made current again.  A
// writable folder, and every directory folder, is read through a temporary
// copy made in the private temporary directory; `readonly` (or a file the
// user may not write) opens it read-only, read from the file itself.

#include <string>

#include "general/strvec.h"

struct msg_group;
struct msg_folder;

// Opens `path` as said above.  `readonly` as "-r".  Returns the folder, or
// null after a report (no such file, not a folder, no slot, no temporary
// copy, a load that failed).
msg_folder* open_folder_path(const std::string& path, bool readonly, msg_group* group);

// The command folder_records (hidden): one line for each message of the
// current folder: its number, offset, line count, size and status bits
// (hexadecimal), separated by blanks.  0, or -1 when no folder is open.
int ov_folder_records(int argc, strvec& argv, msg_group* group);

// Registers folder_records (the folder command is msgs/folder_cmd.h).
void register_folder_open_commands();

// Fills the start's seams the open folder answers: whether the mailbox
// holds mail (a file with bytes, or a directory with entries).
void install_folder_open_seams();
