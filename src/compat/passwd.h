#pragma once
// The user's password entry, as the engine sees it.
//
// The entry of the process's user comes from the system's password
// database, with the environment taking precedence: USER names the login,
// HOME the home directory, and REALNAME (else NAME) the full name.  It is
// read once and kept in the engine record; a reset reads it again.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

struct UserRecord {
    std::optional<std::string> login;      // nothing when neither USER nor the database names one
    std::optional<std::string> full_name;  // REALNAME or NAME; nothing when both are unset
    std::optional<std::string> home;       // HOME, else the database's directory
    std::string comment;                   // the database's comment (GECOS) field, as it stands
    uid_t uid = 0;                         // the process's real user id
};

// The entry of the process's user (for any uid asked: the engine has one
// user).  The record stays valid until the engine record is reset.
[[nodiscard]] const UserRecord& ov_getpwuid();

// The database's entry of the login `name`, without the environment's
// overrides (a "~name" path names that user's directory), or nothing when
// there is no such user.
[[nodiscard]] std::optional<UserRecord> ov_getpwnam(std::string_view name);

// The login name of the process's user, or null when none is known.
[[nodiscard]] const char* ov_getlogin();
