#pragma once
// The built-in command table and the running of one split command.
//
// Every built-in command is a CommandEntry row.  Each subsystem keeps its
// rows in a table of its own and registers it when the engine starts with
// register_commands; the table is part of the engine record.  The rows are
// then found by name (case matters) or by one of the synonyms of the synonym
// table.

#include <cstdint>
#include <span>
#include <string_view>

#include "general/strvec.h"

struct msg_group;   // the message set a command reads and fills (folders)
struct Interposer;  // an interposer list (interposers)

// Runs a command: the argument count, the argument vector (the first word is
// the command word as typed) and the message set.  Returns 0 for success,
// -1 for an error already reported; a few return other values.
using CommandHandler = int (*)(int argc, strvec& argv, msg_group* group);

enum : uint32_t {
    CMD_NO_STARTUP = 0x1,        // refused silently while start-up files are read
    CMD_NEEDS_MSGS = 0x2,        // refused when the current folder is empty
    CMD_HIDDEN = 0x2000,         // not listed by "?"
    CMD_NO_INTERPOSE = 0x8000,   // interposers cannot be attached
    CMD_LIST_SYNONYMS = 0x10000, // "?" lists its synonyms beside it
    CMD_DISABLED = 0x20000,      // refused unless privileged
};

struct CommandEntry {
    const char* name;
    CommandHandler handler;
    uint32_t flags;
    Interposer* before = nullptr;
    Interposer* after = nullptr;
};

// Enters a copy of each of a subsystem's rows into the engine's table (rows
// without a name or handler are passed over).  The copies belong to the
// engine: disable, enable and the interposers change them, never the rows
// given.  Rows registered this way are the table that "?" lists.
void register_commands(std::span<const CommandEntry> rows);

// Adds a copy of one command, or replaces the command of that name (as the
// windows do for their own commands).  Returns the table's entry it
// replaced (still valid, no longer found), or null; refuses (null) an entry
// without a name or handler.  Such commands are found but not listed by "?".
CommandEntry* add_command(const CommandEntry* entry);

// The engine's entry for `word`, found by its whole name (every byte counts,
// a NUL too) or by a synonym; null when there is none.  The entry lives as
// long as the engine.
CommandEntry* find_command(std::string_view word);

// The names "?" lists: every registered row that is not hidden, with the
// synonyms of rows marked CMD_LIST_SYNONYMS, in byte order.
strvec collect_command_names();

// Runs one command; returns its status.  An exception that leaves the
// command (a std::bad_alloc counts as the system error of ENOMEM, value
// "exec_argv") is reported and abandons it with -1, except between the
// commands of a list, where no recovery point is armed: there the exception
// goes on to the caller.
int exec_argv(int argc, strvec& argv, msg_group* group);

// Raised to abandon the running command and return to the innermost armed
// recovery point (the fatal-signal handling and an interrupted composition
// use it).  `value` is what rp_jumped receives.
struct ov_recovery_jump {
    int value;
};

// Registers the commands that work on the table itself ("?", disable and
// enable, and the commands this system does not support).
void register_table_commands();
