#pragma once
// The remove and rmfolder commands: removing folders, files and index
// files by name.

#include "general/strvec.h"

struct msg_group;

// remove [-iIfx] path ...  and  rmfolder [options] path ...
//
// Each path is made absolute and handed to remove_folder
// (msgs/cmds/folder_rename.h).  -i asks before each removal (as does the
// variable verify holding "remove"), -I (and rmfolder) removes only what is
// a folder (anything else is reported, 26736, and kept), -f neither asks nor checks, -x removes the folder's index file
// instead.  A question answered cancel, or a stop request, ends the list.
// An unknown option is reported (26737), -1; otherwise 0, or -1 when a
// removal failed.
int ov_remove(int argc, strvec& argv, msg_group* group);

// Enters remove and rmfolder into the command table.
void register_remove_commands();
