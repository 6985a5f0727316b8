#pragma once
// Temporary files.
//
// They live in a private directory: the variable tmpdir when it names a
// directory of the user's that no one else may write into (made, mode
// 0700, when missing), else $TMPDIR/orvex-<uid> (/tmp/orvex-<uid> without
// TMPDIR), made mode 0700 and refused when it is no directory of the user's
// (a symbolic link planted there is not followed).  Every file is created
// exclusively (O_CREAT|O_EXCL, mode 0600), so an existing name, a symbolic
// link among them, is never opened: another name is tried.  Names are "ov",
// six random letters and digits, ".", the owner tag (owner_tag below), "."
// and three bytes of a hint ("tmp" without one).
//
// The engine keeps a record of the files it made; remove_tmp_file takes a
// file off it, and the end of the program (shell/exit.h; a terminating
// signal too) removes every file still on it.  What a killed process left
// behind is known by the owner its name carries: sweep_tmp_dir removes the
// files of processes of this host that no longer run.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compat/runtime.h"

// The path of the private directory, $TMPDIR/orvex-<uid> (TMPDIR only when
// it is an absolute path).
[[nodiscard]] std::string private_tmp_path();

// The private directory, made when missing.  Nothing,
// with the reason in `error` and errno set, when it cannot be made or is
// not the user's own directory.
[[nodiscard]] std::optional<std::string> private_tmp_dir(std::string& error);

// The directory temporary files go to: the variable tmpdir when usable, else
// the private directory.  Nothing (errno set) when neither can be had.
[[nodiscard]] std::optional<std::string> tmp_dir();

// Creates a new empty file in `dir`, exclusively, mode 0600, and records it;
// returns its name.  Nothing with errno set when no file could be made.
[[nodiscard]] std::optional<std::string> make_tmp_name(std::string_view hint, std::string_view dir);

// make_tmp_name in the temporary directory.
[[nodiscard]] std::optional<std::string> tmp_file_name(std::string_view hint);

struct TmpFile {
    unique_file file;  // open for reading and writing, at its start
    std::string name;
};

// A new temporary file, open "w+".  When the variable tmpdir's directory
// fails, the private directory is tried once more; when that fails too the
// failure is reported (26841) and nothing is returned.  The caller removes
// the file with remove_tmp_file when done with it.
[[nodiscard]] std::optional<TmpFile> open_tmp_file(std::string_view hint);

// Removes a file and takes it off the record.  0, or -1 with errno set
// (the name leaves the record in any case).
int remove_tmp_file(std::string_view name);

// Removes every file on the record (at the end of the program).
void remove_all_tmp_files();

// The files on the record, oldest first.
[[nodiscard]] std::vector<std::string> tmp_file_record();

// Where the six random bytes of a name come from: the seam through which a
// test makes names predictable (null: the system's random bytes again).
// Part of the engine record, so a reset brings back the system's.
using tmp_unique_source = std::string (*)();
void tmp_set_unique_source(tmp_unique_source source);

// The owner of files that may outlive the process: "<pid>@<host>", the
// host name with every byte but letters, digits, "-" and "." made "_".
[[nodiscard]] std::string owner_tag();

struct FileOwner {
    long pid = 0;
    std::string host;
};

// The owner a tag names ("<pid>@<host>" at the end of `text`, after a
// "."); nothing when it names none.
[[nodiscard]] std::optional<FileOwner> owner_of_tag(std::string_view text);

// Whether `owner` is a process of this host that no longer runs, a killed
// one its parent has not yet waited for included (a process of another
// host, or one that runs, may still want its files).
[[nodiscard]] bool owner_gone(const FileOwner& owner);

// The owner of a temporary file name as make_tmp_name makes it (a path or
// its last component); nothing for any other name.
[[nodiscard]] std::optional<FileOwner> tmp_name_owner(std::string_view name);

// Removes the temporary files in `dir` whose owner is gone, and the
// dot-locks ("<name>.lock") of such files, except those `keep` (when
// given) holds on to.  The number removed.
int sweep_tmp_dir(const std::string& dir,
                  const std::function<bool(const std::string& path)>& keep = nullptr);

// The directory the variable tmpdir names, expanded, or nothing when it is
// unset, empty or cannot be expanded.  The variables live above this
// library: the language core installs its reader into each fresh engine
// record (msgout_init); with none, only the environment decides.
using tmp_dir_variable_fn = std::optional<std::string> (*)();
void tmp_set_dir_variable(tmp_dir_variable_fn fn);
