#pragma once
// The commands that end the program: quit (update the folders and leave)
// and exit (leave without updating).  The command loop also calls ov_quit,
// with no words, at the end of its input.

#include <functional>

#include "shell/strvec.h"

struct msg_group;

// quit [-f] and exit [-f] (synonyms q, and x and xit).  Refused (-1) inside
// a loop that holds the refresh off (EF_NO_REFRESH), unless the debug level
// is not 0.  A word beginning with "-f" forces the end: no question is
// asked.  "-?" shows the command's help instead.  quit passes over any other
// word; exit reports it and refuses.  quit without force asks "Really
// Quit?" when the variable verify holds the word "quit" (or is set without
// a value); any answer but yes refuses.
//
// Otherwise the command does not return: it raises ov_exit_request{0}
// (shell/exit.h), so that the program ends with cleanup_and_exit(0) from
// the top of the stack, after the exit hooks.  With argc 0 (and any vector)
// it acts as quit without words.
//
// Before the end quit writes back and closes every open folder through the
// folder layer's hook (below): asking for each folder that needs it when
// not forced and verify is set without a value or holds "close", "quit" or
// "update"; when the user cancels there (or a folder cannot be written
// back while questions may be asked) quit is refused.  exit leaves the
// folders as they are.  The open compositions are not there yet.
int ov_quit(int argc, strvec& argv, msg_group* group);

// What quit calls of the folder layer above the command language.
struct QuitHooks {
    // Writes back and closes every open folder (`text`: the progress text,
    // null when forced; `ask`: ask per folder).  1 when all were closed, 0
    // when the user cancelled or a close failed.  Empty: no folders.
    std::function<int(const char* text, bool ask)> update_all_folders;
};

// The hooks of the running engine.
QuitHooks& quit_hooks();

// Enters quit and exit into the command table.
void register_quit_commands();
