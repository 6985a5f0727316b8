#pragma once
// The source command and the reading of the start-up files.

#include "general/strvec.h"

struct msg_group;

// The command source (synonym take): "source file [arguments]" runs the
// file as a script (shell/script.h); with arguments, they are the sourced
// script's positional parameters ($0 the file) while it runs.  "source"
// alone runs the user's start-up file (user_rc_path for a command, which
// falls back to system.rc).  Called with no words at all (argc 0) it is the
// start-up read of the user's start-up file, and every failure is silent.
//
// The file name is expanded ("~", "+", ...).  When it does not name a plain
// file and is system.rc, the alternative system file is tried instead,
// silently.  Results: the script's status; -1 for no start-up file, a
// failed expansion ("name: reason") or a file that cannot be opened
// (reported, 26897, unless it does not exist); -2 for a directory (26641).
int ov_source(int argc, strvec& argv, msg_group* group);

// Enters source into the command table.
void register_startup_commands();
