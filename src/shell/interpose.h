#pragma once
// Interposers: user functions run before or after a built-in command, or
// by the code that performs an operation on a message ("delete",
// "undelete", "display", "save", "attach", "mail").
//
// A before-interposer that runs "thwart" keeps the command from running;
// the command's status is then the interposer's.  After-interposers get the
// command word and the text of the messages it produced; one that thwarts
// makes its status the command's.  An interposer that is running is never
// entered again, and a list whose first interposer runs is passed over as a
// whole, so a command interposed on itself does not recurse.  Removing an
// interposer while it runs takes effect when its run ends.

#include <cstdio>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"

struct msg_group;
struct CommandEntry;

enum : unsigned {
    IP_RUNNING = 0x1,   // the interposer runs now
    IP_REMOVE = 0x2,    // removed while it ran: goes when the run ends
    IP_SNAPSHOT = 0x4,  // there when the start-up settings were kept
};

struct InterposerNode {
    std::string function;  // the user function it calls
    unsigned flags = 0;
};

// One list of interposers, in the order they were added.
struct Interposer {
    std::list<InterposerNode> nodes;
};

struct InterposedOperation {
    std::string name;
    Interposer interposers;
};

// A list of operations with their interposers: the engine's, or a
// composition's own.
using OperationList = std::list<InterposedOperation>;

// One interposer as it is written back: the kind word ("-before", "-after"
// or "-operation"), the command or operation, the function and the flags.
struct InterposerRecord {
    std::string kind;
    std::string target;
    std::string function;
    unsigned flags = 0;
};

// What operation hooks need of the current folder.  Empty: no folder holds
// messages.
struct OperationHookSeams {
    std::function<int()> msg_count;
    std::function<int()> current;        // the current message's index, or -1
    std::function<void(int)> set_current;
};

OperationHookSeams& operation_hook_seams();

// The engine's operation list.
OperationList& operation_list();

// The number of interposers running now.
int interposer_depth();

// Every interposer of the commands (in the order commands were first
// interposed, each command's before list, then its after list) and then of
// the engine's operations (in list order).  For saveopts and the listing.
std::vector<InterposerRecord> interposer_records();

// The interposers there at the snapshot that have since been removed.
const std::vector<InterposerRecord>& removed_snapshot_interposers();

// Marks every interposer there now as part of the start-up snapshot.
void mark_snapshot_interposers();

// Writes "interpose KIND NAME FUNCTION" lines for the interposers (those
// not from the snapshot, or all), to the output when `file` is null, else
// into the file under comment headings.  Returns 0, or -1 when a write to
// the file failed.
int list_interposers(FILE* file, bool all);

// The operation `name` in `list`; appended with no interposers when it is
// missing and `create` is set; else null.
InterposedOperation* find_operation(std::string_view name, bool create, OperationList& list);

// The interposers of operation `name` in `list`, or null.
Interposer* operation_interposers(std::string_view name, OperationList& list);

// Runs each interposer of `list` in order with `argv` until one thwarts.
// Returns the status of the last one run, or 0 when none ran.  The thwart
// flag (script_state().thwart_flag) is left for the caller, who clears it.
int run_interposers(Interposer* list, const strvec& argv, msg_group* group);

// Runs the interposers of an operation on message `index` (-1: none) with
// `value` (may be null).  0 when the operation has none; 1 when they ran
// and none thwarted; -1 when one thwarted or the message is gone, and the
// caller gives up the operation.
int run_operation_hooks(std::string_view operation, int index, const char* value);

// Runs a command's handler with its before- and after-interposers around it.
int run_interposed(CommandEntry& row, int argc, strvec& argv, msg_group* group);

// interpose and uninterpose working on `list`; command interposers only
// when `list` is the engine's.
int interpose_on_list(int argc, strvec& argv, OperationList& list);

// Enters interpose and uninterpose into the command table.
void register_interpose_commands();
