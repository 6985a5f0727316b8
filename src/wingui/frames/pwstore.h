#pragma once
// Stored passwords: the mail password of a user's profile and the hidden
// texts of its dial-up login script.  They are never kept in the profile
// itself and never enciphered with a key of the program's own: they go to
// the desktop's Secret Service (libsecret) when a session bus answers, and
// else, only when the caller says the user asked for it, into a file only
// the user can read (mode 0600, in the configuration directory), with a
// warning that it is not enciphered.  The profile keeps only the mark that
// a password is stored.
//
// A secret is named by the profile's absolute path and an item name
// ("PASSWD", "Login Script Line3"); `secret-tool lookup profile P item I`
// finds one stored in the Secret Service.

#include <optional>
#include <string>
#include <string_view>

enum class PwWhere { none, secret_service, file };

// Stores `secret` for (profile, item), replacing what was stored before.
// Where it went; none when no store answered (nothing is kept then) or
// `allow_file` is false and no Secret Service answers.
PwWhere pw_store(const std::string& profile, std::string_view item, std::string_view secret,
                 bool allow_file);
// The secret stored for (profile, item): the Secret Service first, then
// the file; nothing when neither holds it.
[[nodiscard]] std::optional<std::string> pw_lookup(const std::string& profile,
                                                   std::string_view item);
// Forgets the secret in both stores.
void pw_clear(const std::string& profile, std::string_view item);

// Why `profile` may not be trusted with a stored secret: it can be read by
// group or others (or is not the user's own).  Nothing when it may.
[[nodiscard]] std::optional<std::string> pw_profile_refusal(const std::string& profile);

// The file that keeps secrets where no Secret Service answers.
[[nodiscard]] std::string pw_file_path();
