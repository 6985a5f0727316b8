#pragma once
// The folder command: opening, listing, writing back and closing folders
// as the user asks (the operations beneath it are msgs/folder_change.h).
//
// One handler serves "folder" (synonym "fo"), "open", "update", "close"
// and "shut".  "folder path" opens the folder in place of the current one
// (a new slot when the current folder is the system mailbox, which is never
// replaced); "open path..." opens each in a new slot; "update [path...]"
// writes open folders back and keeps them open; "close [path...]" writes
// them back and closes them.  A folder that is open already is made current
// again.  "#" names the folder that was current before, "#n" the folder of
// slot n.  At the end of the program, what only the temporary copies of the
// folders still open hold is kept aside (msgs/folder_keep.h).

#include "general/strvec.h"

struct msg_group;

// The handler of folder, open, update, close and shut.  0 (or 1) on
// success, -1 on failure; `group` receives the messages of the folder made
// current.  "-?" shows the help.  Refused while input is piped and outside
// the interactive shell; update and close are refused in a loop that holds
// the refresh off.
int ov_folder(int argc, strvec& argv, msg_group* group);

// Registers folder, open, update, close and the hidden folder_records.
void register_folder_cmd_commands();

// Fills the start's and the quit command's seams the folder command
// answers, and arranges that the end of the program keeps aside what only
// the temporary copies of the folders still open hold.
void install_folder_cmd_seams();
