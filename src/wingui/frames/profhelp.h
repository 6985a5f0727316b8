#pragma once
// The window application's profile helpers: the shared "orvex.ini" and each
// user's own profile file.  Whole sections put into the process
// environment, the boolean and colour readers, the lookup of a user's
// profile, window placements, the clean-up of CONNECT_STATE lines, and
// predicates on the connection state.
//
// "orvex.ini" is two files: the system's, in the windows directory
// ($ORVEX_WINDIR, else the configuration directory), which the program only
// reads, and the user's own copy in ${XDG_CONFIG_HOME:-$HOME/.config}/orvex,
// which is read first and takes every write (the last user, placements,
// [Users] entries).  Without ORVEX_WINDIR the two are one file.
//
// Nothing here is fatal: a missing file is an empty one, and a file that
// exists but cannot be read is reported once (a box titled
// "Orvex 4.0 - Error") and read as empty.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Which profile: the shared one, or the session user's own.
enum class ProfileFile { app = 0, user = 1 };

// The user's configuration directory: ${XDG_CONFIG_HOME:-$HOME/.config}/orvex.
[[nodiscard]] std::string user_config_dir();
// Makes the missing directories of `dir`, each new one mode 0700.
void make_private_dirs(const std::string& dir);

// Says once a run that the profile at `path` exists but cannot be read,
// naming the section that was wanted; its defaults are used.
void report_unreadable_profile(const std::string& path, std::string_view section);

// The system's "orvex.ini" and the user's own copy of it.
[[nodiscard]] std::string app_ini_system();
[[nodiscard]] std::string app_ini_own();
// A key of "orvex.ini": the user's copy first, then the system's.
[[nodiscard]] std::optional<std::string> app_ini_read(std::string_view section,
                                                      std::string_view key);
// Writes into the user's copy (its directory made private when missing);
// without a value the key is removed.  0, or -1 with errno set.
[[nodiscard]] int app_ini_write(std::string_view section, std::string_view key,
                                std::optional<std::string_view> value);
// True for the names that mean "orvex.ini" itself ("orvex.ini", "ORVEX.INI",
// or the system file's path).
[[nodiscard]] bool is_app_ini(std::string_view file);

// Calls `fn` once per entry of the section named exactly `section`
// (case-blind) as "key=value", the key and value as the profile readers
// give them, each key once, whatever their length; keys that do not begin
// with a letter are skipped.  For "orvex.ini" the system file's entries
// come first, then those of the user's copy.  False when the section is
// not there (or there is no user profile); a section that is missing is
// an empty one, not an error, since the program writes its own copy of
// "orvex.ini" with only the sections it needs.
bool ForEachProfileEntry(ProfileFile which, std::string_view section,
                         const std::function<void(std::string_view entry)>& fn);
// Puts a "NAME=value" entry into the process environment.  A password
// never goes there: PASSWD is skipped, and so is an entry without a name.
// TZ holds a zone of the settings' list: TZ gets its rules (timezone.h).
void PutEnvironmentEntry(std::string_view entry);
// The Environment section of "orvex.ini" (when it has one), then the
// user's, into the environment, so a key of the user's wins; true when the
// user's section was read.  `owner` owns the boxes of the readers.
bool LoadEnvironment(std::uint32_t owner = 0);

// The ResourceData section of a profile, entry by entry, into the items'
// resource data (items/resdata.h): the look of items and classes.  The
// start applies "orvex.ini"'s before the login and the user's after it,
// so a user's entry wins.  False when the section is not there.
bool LoadResourceData(ProfileFile which);

// A boolean: "no", "false", "off", "0" are false, "yes", "true", "on", "1"
// true (case-blind); otherwise the first number in the text, true when
// above 0 (a sign is not read); no digit is false; `dflt` when absent.
// `file` is a profile path or "orvex.ini".
bool GetPrivateProfileBool(std::string_view section, std::string_view key, bool dflt,
                           const std::string& file);
// "r,g,b" as 0x00bbggrr, each part clamped to 0..255; `dflt` when absent or
// fewer than three numbers.
std::uint32_t GetPrivateProfileRgb(std::string_view section, std::string_view key,
                                   std::uint32_t dflt, const std::string& file);

// The profile of `user` named in [Users] of "orvex.ini" (the user's own
// copy first); nothing when none.
std::optional<std::string> FindUserIniFile(std::string_view user);
// The session user's profile: after an unattended start the one it named,
// else the one [Users] gives for the session's user name.
std::optional<std::string> GetUserIniPath();
// As GetUserIniPath, remembering the lookup in the session state.
std::optional<std::string> GetUserIniFile();

bool using_uucp();
bool using_pop();
bool IsUserSetupDisabled();
bool is_connected();
bool local_book_available();

// Window placements ("flags,show,minx,miny,maxx,maxy,left,top,right,bottom"
// under a key of section "General").
struct WindowPlacement {
    unsigned flags = 0;
    unsigned show = 0;
    int min_x = -1, min_y = -1, max_x = -1, max_y = -1;
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};
// The file that keeps placements: the user's profile when its own SaveState
// is true, else "orvex.ini" when that file's SaveState is true; nothing
// when state saving is off.  The name it gives is what the two calls below
// take ("orvex.ini" reads the user's copy first and writes only that copy).
std::optional<std::string> GetStateFile();
// Nothing when the key is absent or does not hold ten numbers.
std::optional<WindowPlacement> ReadWindowPlacement(const std::string& file, std::string_view key);
bool WriteWindowPlacement(const std::string& file, std::string_view key, const WindowPlacement& p);

// Rewrites `profile` without its CONNECT_STATE lines: whole lines are
// filtered into a new file beside it that replaces it (flushed to disk,
// its mode kept), only when there was such a line; false when it could
// not, the profile then unchanged.
bool RemoveConnectState(const std::string& profile);

// An 8.3 file name derived from `path`: its directory, up to 8 characters
// of its base name with every character that is not a letter, digit or one
// of "$#@!-{}_'~" made "_" ("ovtemp" when nothing is left), and the
// extension: `ext` (up to 3 characters after its dot) when given and not
// empty, else up to 3 characters of the path's own, else ".OV4".
std::string make_dos_filename(std::string_view path, std::optional<std::string_view> ext);
// `dir` with `name` appended after a "/" (unless it ends in one already).
std::string AppendPathComponent(std::string dir, std::string_view name);
