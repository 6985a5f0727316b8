#pragma once
// The window application's profile helpers: the shared "orvex.ini" (in the
// windows directory, decisions: $ORVEX_WINDIR or the user's configuration
// directory) and each user's own profile file.  Whole sections put into the
// process environment, the boolean and colour readers, the lookup of a
// user's profile, window placements, the clean-up of CONNECT_STATE lines,
// and predicates on the connection state.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Which profile: the shared one, or the session user's own.
enum class ProfileFile { app = 0, user = 1 };

// Calls `fn` once per entry line ("key=value", or any line that begins
// with a letter) of the section named exactly `section` (case-blind) of the
// file; false when the file or the section is not there (a missing shared
// file is reported once, a missing user file silently).
bool ForEachProfileEntry(ProfileFile which, std::string_view section,
                         const std::function<void(std::string_view entry)>& fn);
// Puts a "NAME=value" entry into the process environment (not PASSWD).
void PutEnvironmentEntry(std::string_view entry);
// The Environment sections of "orvex.ini", then of the user's profile,
// into the environment; true only when both were read.
bool LoadEnvironment();

bool GetPrivateProfileBool(std::string_view section, std::string_view key, bool dflt,
                           const std::string& file);
std::uint32_t GetPrivateProfileRgb(std::string_view section, std::string_view key,
                                   std::uint32_t dflt, const std::string& file);

// The profile of `user` named in [Users] of "orvex.ini" (the user's own
// copy first, decisions item 3); nothing when none.
std::optional<std::string> FindUserIniFile(std::string_view user);

bool using_uucp();
bool using_pop();
bool IsUserSetupDisabled();
bool is_connected();
bool local_book_available();

// Window placements ("flags,show,minx,miny,maxx,maxy,left,top,right,bottom").
struct WindowPlacement {
    unsigned flags = 0;
    unsigned show = 0;
    int min_x = -1, min_y = -1, max_x = -1, max_y = -1;
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The file that keeps placements; nothing when state saving is off.
std::optional<std::string> GetStateFile();
std::optional<WindowPlacement> ReadWindowPlacement(const std::string& file, std::string_view key);
bool WriteWindowPlacement(const std::string& file, std::string_view key, const WindowPlacement& p);

// Rewrites the user's profile without its CONNECT_STATE lines (see the
// unit); false when it could not, the profile then unchanged.
bool RemoveConnectState(const std::string& profile);

// An 8.3 file name derived from `path` (see the unit).
std::string make_dos_filename(std::string_view path, std::optional<std::string_view> ext);
