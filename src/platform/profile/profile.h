#pragma once
// Profile files: the settings files of the windows and of the
// synchronisation scenarios.
//
// A profile is a text file of sections.  A line "[name]" begins a section;
// a line "key=value" inside it sets a key.  Section and key names compare
// without regard to case; blanks around names and values are not part of
// them, and a value enclosed in one pair of matching quotes (' or ") is
// read without them.  Lines beginning with ";" are comments, and any other
// line is kept as it stands but means nothing.  CR LF and LF line ends are
// both read; LF is written.
//
// The reads never fail: a file that cannot be read is an empty profile.
// A write replaces the whole file by a complete new one (written, flushed
// to disk, then renamed over the old), so a crash leaves either the old or
// the new profile, never a part of one.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The value of `key` in `section` of the profile at `path`, or nothing
// when the file, the section or the key is not there.  The first of
// repeated sections and keys counts.
[[nodiscard]] std::optional<std::string> profile_read(const std::string& path,
                                                      std::string_view section,
                                                      std::string_view key);

// The value, or `dflt` when it is missing or empty.
[[nodiscard]] std::string profile_get_string(const std::string& path, std::string_view section,
                                             std::string_view key, std::string_view dflt);

// The value read as a decimal integer (blanks, an optional sign, digits;
// what follows the digits is ignored), 0 when it does not begin with one,
// `dflt` when the key is missing.
[[nodiscard]] int profile_get_int(const std::string& path, std::string_view section,
                                  std::string_view key, int dflt);

// The names of the keys of `section`, in file order, each once.
[[nodiscard]] std::vector<std::string> profile_keys(const std::string& path,
                                                    std::string_view section);

// Sets `key` in `section` to `value`: a key that is there keeps its place
// and its spelling,
// a new key goes at the end of its section, a new section at the end of
// the file.  Without a value the key is removed; without a key the whole
// section is removed.  The file is made (mode 0600) when it is missing.
// Returns 0, or -1 with errno set when the file could not be read or
// written (the old file is then as it was).  A name holding a line end,
// a section name holding "]" and a key holding "=" are refused (EINVAL),
// since they could not be read back.
[[nodiscard]] int profile_write(const std::string& path, std::string_view section,
                                std::optional<std::string_view> key,
                                std::optional<std::string_view> value);

// Several writes of the kind profile_write makes, applied in order to the
// file read once and written once; the file is left untouched when they
// change nothing.  Returns 0, or -1 with errno set (EINVAL for a refused
// name, and nothing is written then).
struct ProfileEdit {
    std::string section;
    std::optional<std::string> key;    // none: the whole section
    std::optional<std::string> value;  // none: remove
};
[[nodiscard]] int profile_write_all(const std::string& path, const std::vector<ProfileEdit>& edits);

// The entries of the first section named `section`, each key once (its
// first occurrence) with its value as profile_read gives it, in file
// order.  A missing file has no sections; a file that exists but cannot
// be read says so, with the errno.
struct ProfileSection {
    enum Status { found, no_section, unreadable } status = no_section;
    int error = 0;
    std::vector<std::pair<std::string, std::string>> entries;
};
[[nodiscard]] ProfileSection profile_section(const std::string& path, std::string_view section);

// Removes every line of `key` from every section, the rest kept as it
// stands; the file is replaced as a write replaces it, and only when such
// a line was there.  0, or -1 with errno set (the file then unchanged).
[[nodiscard]] int profile_drop_key(const std::string& path, std::string_view key);

// The directory of the shared settings file "orvex.ini": $ORVEX_WINDIR,
// else $XDG_CONFIG_HOME/orvex, else $HOME/.config/orvex.
[[nodiscard]] std::string profile_windows_dir();

// A profile named by the user: a bare file name ("orvex.ini") means the
// file of that name in the windows directory; any other path stands.
[[nodiscard]] std::string profile_path(std::string_view name);

// The current user's own profile file: the value of the key named after
// the login name in the section "Users" of "orvex.ini", as a profile path;
// nothing when the user has none.
[[nodiscard]] std::optional<std::string> profile_user_path();
