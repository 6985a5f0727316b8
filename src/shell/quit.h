#pragma once
// The commands that end the program: quit (update the folders and leave)
// and exit (leave without updating).  The command loop also calls ov_quit,
// with no words, at the end of its input.

#include <functional>

#include "general/strvec.h"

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
// folders as they are.  Before the folders, both end the open compositions
// through the composition layer's hook with -1: each is kept as a dead
// letter.
int ov_quit(int argc, strvec& argv, msg_group* group);

// What quit calls of the folder layer above the command language.
struct QuitHooks {
    // Ends every open composition (dead letters as the composition layer
    // decides); `signal` 0 for a plain end, -1 for one that keeps each
    // unsent composition as a dead letter.  Empty: there are no
    // compositions.
    std::function<void(int signal)> end_compositions;
    // Writes back and closes every open folder (`text`: the progress text,
    // null when forced; `ask`: ask per folder).  1 when all were closed, 0
    // when the user cancelled or a close failed.  Empty: no folders.
    std::function<int(const char* text, bool ask)> update_all_folders;
    // One check for new mail (`force`: even when the last one was just
    // made): the number of messages of the current folder afterwards.
    // Empty: no mail can be fetched.
    std::function<int(bool force)> run_mail_check;
    // Adds messages [from, to) of the current folder to the group.
    std::function<void(msg_group& group, int from, int to)> add_to_group;
};

// The hooks of the running engine.
QuitHooks& quit_hooks();

// await [-T seconds]: waits for new mail.  Reports that no mail can come
// (27405, status 0) while the variable connected is unset; refused in a loop
// that holds the refresh off.  On a terminal it checks again and again (the
// interval is 30 seconds, or the -T value) until mail came or a stop is
// requested; under the windows it checks once and, when nothing came and
// -T was given, once more after the interval.  The messages that came join
// the group.  A -T without a number above 0 is refused (26718).
int ov_await(int argc, strvec& argv, msg_group* group);

// debug [level]: without a level the debug level toggles between 0 and 1;
// with one it becomes the number, taken to 8 signed bits (300 gives 44).
// Prints the new level (26604); 0.
int ov_debug(int argc, strvec& argv, msg_group* group);

// iconify and stop: minimise the windows; on a terminal there are none
// (26693).  0.
int ov_iconify(int argc, strvec& argv, msg_group* group);

// Enters quit, exit, await, debug, iconify and stop into the command table.
void register_quit_commands();
