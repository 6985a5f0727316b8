#pragma once
// The engine's initialisation: where the library files are, who the user is,
// where the home and the system mailbox are, and the built-in variables'
// descriptions.  Everything here is settled before any script runs.
//
// The paths live in the initialisation's part of the engine record.

#include <optional>
#include <string>
#include <string_view>

#include "general/strvec.h"

struct InitState {
    // The library directory, absolute, and the library files in it.
    std::string library_dir;
    std::string system_rc_path;
    std::string variable_file_path;
    std::string forms_path;
    std::string attach_types_path;
    std::string command_help_path;
    std::string gui_help_path;  // made only for the windows' kinds
    // Tried in place of system.rc when that cannot be used.
    std::string alt_system_rc_path = "/usr/lib/Vellrc";
    // Where the users' system mailboxes are: $SPOOL, else /var/mail.
    std::string spool_dir;
    // The user's system mailbox; set by -m, else by init_user.
    std::optional<std::string> mailbox_path;
    std::string login_name;
    // The letters of the headers-only start (-H), which the script test
    // hdrs_only reads; nothing without it.
    std::optional<std::string> hdrs_only_arg;
    // The host names: one word, $OVHOST (see host_name), or none.
    strvec host_names;
    // $OVHOST as read the first time host_name was called.
    std::optional<std::optional<std::string>> host;
    // $PASSWD as env_password took it from the environment.
    std::string env_password;
};

InitState& init_state();

// The POP password the environment variable PASSWD gave.  The variable is
// taken out of the environment as soon as it is read (the engine reads it
// at its start), so that no program the engine starts inherits the secret;
// it lives on in memory only.  Empty when it was never set.
[[nodiscard]] const std::string& env_password();

// Initialises the engine: the library directory (a directory chosen before
// is kept), the user (init_user of the invoker), the host names, the
// environment variable OVLIB (the library directory) and the variable
// descriptions of the library's file "variable" (load_var_descriptions).
// Returns 0; the library search's -1 when no library directory was found
// (the rest is then not done); else what load_var_descriptions returned.
// The command table must be registered first.
[[nodiscard]] int init_engine();

// Chooses the library directory: the first of `path` (when not empty),
// $OVLIB, <program directory>/lib, <program directory>/../share/orvex and
// /usr/share/orvex that is a directory, after the expansion of its prefixes
// ("~", ...), made absolute.  With an empty `path` a directory chosen before
// is kept.  On success the library file paths are made again and the result
// is 0.  Otherwise the library directory is reported missing (26892) and the
// result is -1; while standard input is a terminal the program is ended
// instead (status 1).
[[nodiscard]] int find_library_dir(std::string_view path = {});

// The same search, without reporting: the directory, or nothing.  With a
// non-empty `path` only that path is tried.
[[nodiscard]] std::optional<std::string> search_library_dir(std::string_view path);

// Establishes the user.  Without a login: the process's own user, with the
// variables home and realname (and the environment's HOME, REALNAME and
// NAME, which stand in for them) taking precedence over the password entry.
// With a login: that user's password entry, and EF_PICKY is set.  A home
// that is unset, empty or not writable is replaced by the private temporary
// directory (reported).  Sets the variables home, user and realname, the
// spool directory and, for the process's own user when none was given, the
// mailbox: $MAIL, else <spool directory>/<login name>.
void init_user(std::optional<std::string_view> login = std::nullopt);

// The full name a password entry's comment field gives: the text before its
// first ",", each "&" replaced by the login name with its first letter in
// capitals.
[[nodiscard]] std::string full_name_from_comment(std::string_view comment, std::string_view login);

// The user's start-up file: $ORVEXRC when not empty; unless `for_saving`,
// $MAILRC when not empty; otherwise <home>/orvex.rc when it is readable,
// else <home>/vell.rc when that is.  The home is the variable home (the
// private temporary directory when it is unset or empty).  When neither file
// is readable: for the source command (`as_command`, not saving) system.rc;
// for saving (`create`) <home>/orvex.rc; otherwise nothing.
[[nodiscard]] std::optional<std::string> user_rc_path(bool as_command, bool create,
                                                      bool for_saving);

// The private temporary directory: $TMPDIR/orvex-<uid> (/tmp/orvex-<uid>
// without TMPDIR), created mode 0700 when missing.  Nothing when it cannot be
// made or another user owns it (reported).
[[nodiscard]] std::optional<std::string> private_temp_dir();

// The value of the environment variable OVHOST as it was at the first call
// (later changes are not seen), or nothing when it was not set.
[[nodiscard]] const std::optional<std::string>& host_name();

// `path` made absolute: a relative path is put behind the current directory.
[[nodiscard]] std::string make_absolute(std::string_view path);
