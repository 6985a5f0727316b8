#pragma once
// File and folder names: the prefixes every name a user or a script writes
// may begin with, absolute and display forms of paths, and directories.
//
// Prefixes (the first byte of a name):
//   "~"       the home directory (the variable home): "~" alone, "~/rest";
//             "~user" and "~user/rest" name that user's home directory
//   "+"       the folder directory (the variable folder, default "~/Mail"):
//             "+" alone, "+name" (further "/" after the "+" are passed over)
//   "%"       "%" alone: the user's system mailbox; "%name": the file of
//             that name in the spool directory
//   "&"       "&" alone: the mbox folder (the variable mbox, default
//             "~/mbox", itself expanded unless it begins with "&"); "&x"
//             is an ordinary name
//   "="       takes the rest of the name as it is written
// Any other name stands as written.  "/" is the separator; names are bytes,
// compared and kept exactly ("\" is an ordinary byte).  Runs of "/" in the
// name as written become one.  A name holding a NUL byte names no file.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"

struct msg_group;

// What expand_path found.
enum class PathKind : int {
    error = -1,     // the expansion or the system refused: `text` says why
    other = 0,      // something that is not a directory (or nothing, when accepted)
    directory = 1,  // an existing directory
};

struct ExpandedPath {
    std::string text;  // the path, or the error text
    PathKind kind = PathKind::error;
    int error = 0;  // the errno of an error
};

// Whether a path that does not exist is an error for expand_path.
enum class IfMissing { error, accept };

// The name with its prefix expanded, no file looked at.  Nothing, with the
// reason in `error` and errno set, when a prefix cannot be expanded: an
// unknown user after "~" (ENOTDIR), a folder variable that itself begins
// with "+" (EINVAL).
[[nodiscard]] std::optional<std::string> expand_prefix(std::string_view name, std::string& error);

// Expands `name` (an empty name is ".") and looks at what it names.  A path
// that does not exist is an error unless `missing` accepts it (kind
// other then).
[[nodiscard]] ExpandedPath expand_path(std::string_view name, IfMissing missing = IfMissing::error);

// `name` relative to `dir`: the name is expanded first, and an absolute
// result stands; otherwise the directory, a "/" unless it ends in one, and
// the expanded name, all expanded again (so the directory may carry a
// prefix).  An empty name is the directory alone.
[[nodiscard]] ExpandedPath expand_dir_file(std::string_view dir, std::string_view name,
                                           IfMissing missing = IfMissing::error);

// The absolute form of a path: a prefix expanded, a relative path joined to
// the current directory, "." components dropped and ".." taking away the
// component before it (never the root), no trailing "/" but for the root.
// Nothing when a prefix cannot be expanded (errno set), or when the current
// directory cannot be read (reported).
[[nodiscard]] std::optional<std::string> absolute_path(std::string_view path);

// A path for display: below the folder directory (unless that is the home
// directory itself) it is "+" and the rest ("+" alone for the directory);
// below the variable cwd it is relative to it.
[[nodiscard]] std::string abbrev_path(std::string_view path);

// True when the expanded path (with `whole` false: its directory part) is
// an existing directory.
[[nodiscard]] bool is_dir_path(std::string_view path, bool whole);

// The expanded path of a directory.  An existing directory is the answer.
// Without `create`, any other path gives the temporary directory instead
// (compat/tempfile.h), or nothing when that cannot be had; with `create` a
// path that does not exist is made (make_dir, mode 0700), and anything
// else gives nothing.
[[nodiscard]] std::optional<std::string> ensure_dir(std::string_view path, bool create);

// Makes one directory (the path is not expanded).  An existing directory is
// success; an existing file fails with EEXIST.  When the variable verify
// holds "mkdir" the user is asked first (not while start-up files are read
// nor when standard input is no terminal), and any answer but yes fails
// with ECANCELED.  0, or -1 with errno set.
[[nodiscard]] int make_dir(std::string_view path, mode_t mode);

// Makes the directories of an absolute form of the path, each missing one
// with make_dir; the last component only when `include_last` is set.  A
// component that exists but is no directory fails with ENOTDIR.  0, or -1
// with errno set.
[[nodiscard]] int make_dirs(std::string_view path, mode_t mode, bool include_last);

// True when the name keeps the DOS rules: 1 to 12 of the bytes
// A-Z a-z 0-9 $ # & @ ! % ( ) - { } ` _ ' ^ ~ and ".", and either at most 8
// of them, or up to 8 before the first "." (which does not begin the name)
// and at most 4 from it on.
[[nodiscard]] bool valid_dos_name(std::string_view name);

// The spool directory ("%name"): what set_spool_dir gave, else $SPOOL, else
// "/var/mail".  The system mailbox ("%"): what set_mailbox_path gave, else
// $MAIL, else the spool directory's file of the login name.
[[nodiscard]] std::string spool_dir();
[[nodiscard]] std::string mailbox_path();
void set_spool_dir(std::string_view dir);
void set_mailbox_path(std::string_view path);

// The openfds command: lists the open descriptors, highest first.  -1 when
// given any argument.
int ov_openfds(int argc, strvec& argv, msg_group* group);

// Enters openfds into the command table, installs the expansion of names
// for the variables (shell/var_hooks.h: a missing path accepted) and lets
// the exit remove the temporary files (compat/tempfile.h).
void register_path_commands();
