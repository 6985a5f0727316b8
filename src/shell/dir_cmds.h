#pragma once
// Directory and file commands: cd and pwd, chroot, ls and page.
//
// Every name goes through the engine's path expansion (shell/paths.h), so
// "~", "+", "%" and "&" keep their meaning.

#include <string>

#include "general/strvec.h"

struct msg_group;

// The root directory setting ("/" at start), replaced by chroot and, for one
// prompt, by the prompt command's -r option.  Part of the engine record.
[[nodiscard]] std::string& root_dir();

// The callback class chroot announces a new root directory in
// (call_callbacks with an empty name, event 0, no data).
inline constexpr int chroot_callback_class = 2;

// cd [directory]  and  pwd.
//
// pwd prints the variable cwd, refreshed from the current directory: 0, or
// -1 when it cannot be had.  cd goes to the directory (none or empty: "~");
// a relative name that begins with neither "~" nor "+" and is not found is
// tried below each element of the variable cdpath in turn (elements end at
// a blank, a tab or ";").  The directory reached is printed when the name
// had to be looked for below cdpath, in the windows, or with the verbose
// engine bit; otherwise cd is silent.  A directory that cannot be reached is
// reported with the system's reason and leaves the current directory as it
// was: the result is then -1, else 0.
int ov_cd(int argc, strvec& argv, msg_group* group);

// chroot [directory]: an absolute directory becomes root_dir and the chroot
// callbacks are called (0); a relative one is refused (26679, 1); without a
// directory root_dir is printed (26678, 0).
int ov_chroot(int argc, strvec& argv, msg_group* group);

// ls [path]: the names in the directory (the current one without a path, or
// when the first argument is an option) laid out in columns through a
// listing pager.  A path that cannot be expanded is reported, -1; else 0.
int ov_ls(int argc, strvec& argv, msg_group* group);

// page [-e | -E | -c caption] [file ...]: each file through a listing pager,
// with a pause between files on the terminal ("q" ends).  With piped input
// it is the display command.  -e opens the text editable with the editor of
// visual, editor or "vi"; -E creates a missing file first.  A name that
// cannot be expanded, a directory, or (without -e and -E) a missing file
// ends the command with -1; the files before it were shown.
int ov_page(int argc, strvec& argv, msg_group* group);

// Enters cd, pwd, chroot, ls and page into the command table.
void register_dir_commands();
