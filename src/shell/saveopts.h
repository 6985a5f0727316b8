#pragma once
// Saving options: the saveopts command writes the user's settings back as a
// start-up script, and the snapshot of the settings as system.rc left them,
// against which only what changed is written.
//
// The file is replaced whole: the new text goes to a new file in the same
// directory, every write, the flush to disk and the close are checked, and
// only then is it renamed over the old one (with -a the old text is copied
// in front of the new).  A failure removes the new file, leaves the old one
// as it was and is reported; the result is then -1.
//
// The categories, in the order written: set, my_hdr, alias, alts, retain,
// ignore, cmd, filter, function, map, map!, button, menu, priority,
// interpose (and bind, which writes nothing).  This unit writes the six
// option lists; the subsystems that own the others (filters, functions,
// interposers, key bindings, buttons, menus, priorities) add a writer for
// their word with saveopts_add_category.  A category without a writer
// writes nothing.

#include <functional>
#include <string>
#include <string_view>

#include "general/strvec.h"

struct msg_group;

// What a category writer is given.
struct SaveoptsContext {
    std::string& out;  // the text of the file, appended to
    bool save_all;     // -A: every setting, not only the changes
};

// A category's part of saving: `write` appends its section (header and
// lines, "un" lines for what was removed since the snapshot); `snapshot`,
// when set, takes its part of the snapshot after system.rc.
struct SaveoptsCategory {
    std::function<void(SaveoptsContext&)> write;
    std::function<void()> snapshot;
};

// A variable that follows something outside the user's hand (the size of
// the terminal) went from `before` to `after`: where the snapshot holds
// `before` for `name`, it now holds `after`, so that saving does not take
// the change for the user's own.  Nothing before the snapshot is taken.
void saveopts_follow(std::string_view name, std::string_view before, std::string_view after);

// Installs the writer of a category word (one of the list above); false for
// any other word.  A second call for a word replaces the first.
bool saveopts_add_category(std::string_view word, SaveoptsCategory category);

// For the writers of definitions (functions, filters), each list named by a
// word of its own ("function", "filter", ...).  A category's snapshot hook
// records the names its list holds; a definition that existed then and is
// replaced later hands its old body to keep_old_definition (the first one
// kept of a name stays).  definition_to_write then tells whether to write a
// definition: always with save_all or when no snapshot of the list was
// taken; else when the name was not there at the snapshot, or its kept old
// body differs from `body`.  write_removed_definitions appends
// "un<command> <name>" lines, the name quoted, for the names of the
// snapshot that `current` no longer holds.
void snapshot_definitions(std::string_view list, const strvec& names);
void keep_old_definition(std::string_view list, std::string_view name, std::string_view body);
[[nodiscard]] bool definition_to_write(std::string_view list, std::string_view name,
                                       std::string_view body, bool save_all);
void write_removed_definitions(std::string_view list, std::string_view command,
                               const strvec& current, std::string& out);

// Takes the snapshot: the names and values of the six option lists, then
// each category's own snapshot.  Called once system.rc has been read.
void snapshot_options();

// The text that saveopts writes for the categories `words` (all of them
// when empty, alts then left out), with or without the version line
// (`replacing`).  For the command and its tests.
[[nodiscard]] std::string saveopts_text(const strvec& words, bool save_all, bool replacing);

// Writes `text` to `path` as described above; `append` keeps the old text
// in front.  True on success; a failure is reported.
bool saveopts_write_file(const std::string& path, std::string_view text, bool append);

// The command saveopts [-A] [-a] [-f] [-g] [-q] [-o category]... [file].
// 0 on success; -1 for a bad option or category, while start-up files are
// read without -f, with no file, or when writing failed; -2 when the file is
// a directory or its name cannot be expanded; -3 when replacing the file
// was not confirmed.
int ov_saveopts(int argc, strvec& argv, msg_group* group);

// Registers saveopts in the command table.
void register_saveopts_commands();
