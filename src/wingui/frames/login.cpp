/*
 * Checks and converts user names, and signs a user in from a profile named on the command line as
 * "@file". ReadAutoLogin runs the steps in a fixed order: file, user name, password entry, stored
 * password, environment, session flags and, for an online POP session, a test login. The first
 * failure shows a message, empties user_ini_path and gives false. Results go into GuiState, the
 * OApp and the USER variable; the name helpers touch none of these.
 */
#include "wingui/frames/login.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "custom/custom_install.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "platform/profile/profile.h"
#include "platform/qt/native.h"
#include "shell/front_end.h"
#include "shell/refresh.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/ovapp.h"
#include "wingui/frames/profhelp.h"
#include "wingui/frames/pwstore.h"

namespace {

bool file_exists(const std::string& path) {
    struct stat sb {};
    return stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

// A box with the file's name as its text, the failure as its caption.
void refuse_file(const std::string& file, const char* caption) {
    (void)native().message_box(0, file, caption, MB_OK);
}

// The password the engine's next login uses.
void remember_password(const std::string& password) {
    if (refresh_hooks().pop_remember_password) refresh_hooks().pop_remember_password(password);
}

// The session flags of a profile's Environment section.
void read_session_flags(OApp& app, const std::string& file) {
    // The defaults matter when keys are missing: a profile that sets none of them means POP,
    // started offline, and so no test login in ReadAutoLogin.
    app.use_uucp = GetPrivateProfileBool("Environment", "USE_UUCP", false, file);
    app.use_pop = GetPrivateProfileBool("Environment", "USE_POP", true, file);
    app.start_offline = GetPrivateProfileBool("Environment", "STARTOFFLINE", true, file);
    app.serial_mode = GetPrivateProfileBool("Environment", "USE_SERIAL", false, file);
}

}  // namespace

// An empty result means the name is accepted. A single dot passes, as in "a.b", while "a..b" is
// refused. An empty name passes too, so ReadAutoLogin tests for that first.
std::optional<std::string> UserNameRefusal(std::string_view name) {
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
    if (name.find('/') == std::string_view::npos && name.find("..") == std::string_view::npos && !control)
        return std::nullopt;
    // Shown as text: a control character of the name is spelt out.
    std::string shown;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            shown += '^';
            // Adding 0x40 gives the usual caret form: byte 0x07 becomes "^G", and 0x7f, which has
            // no such partner, becomes "^?".
            shown += u == 0x7f ? '?' : static_cast<char>(u + 0x40);
        } else {
            shown += c;
        }
    }
    return str_format(CATMSG(40121), shown.c_str());
}

// Stricter than UserNameRefusal: only characters of the table pass, with capitals folded to lower
// case first. "Anna_1" is valid; a name that is empty or holds a dot, a blank or a non-ASCII byte
// is not.
bool SetupUserNameValid(std::string_view name) {
    static constexpr std::string_view allowed = "abcdefghijklmnopqrstuvwxyz0123456789$#&@!%()-{}`_'^~";
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return allowed.find(lower) != std::string_view::npos;
    });
}

std::string UserBaseName(std::string_view name) {
    if (name.empty()) return "user";
    std::string base;
    base.reserve(name.size());
    for (char c : name) {
        // Works byte by byte, so a two-byte UTF-8 letter turns into two underscores. Different
        // names can meet in one result: "a b" and "a/b" both give "a_b".
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.';
        base += keep ? c : '_';
    }
    // No result begins with a dot, so it can be neither a hidden file nor "." or "..": ".rc"
    // becomes "_rc".
    if (base[0] == '.') base[0] = '_';
    return base;
}

std::optional<std::string> AutoLoginPath(const strvec& args) {
    // The "@file" word must be the sole argument, and a bare "@" does not count.
    if (args.size() != 1) return std::nullopt;
    const std::string& a = args[0];
    if (a.size() < 2 || a[0] != '@') return std::nullopt;
    return a.substr(1);
}

bool ReadAutoLogin(OApp& app) {
    GuiState& gs = gui_state();
    // Cleared before anything else, so that a false return leaves no path from an earlier call.
    gs.user_ini_path.clear();
    std::optional<std::string> path = AutoLoginPath(app.Args());
    if (!path) return false;
    const std::string& f = *path;
    // Set before the checks, so it stays true when one of them fails.
    gs.auto_login = true;
    gs.user_ini_path = f;
    auto refuse = [&](const char* caption) {
        refuse_file(f, caption);
        gs.user_ini_path.clear();
        return false;
    };
    if (!file_exists(f)) return refuse(CATMSG(40100));
    std::optional<std::string> user = profile_read(f, "Environment", "USER");
    if (!user || user->empty()) return refuse(CATMSG(40101));
    if (std::optional<std::string> why = UserNameRefusal(*user)) {
        (void)error_message(MSG_ERROR, "%s", why->c_str());
        gs.user_ini_path.clear();
        return false;
    }
    gs.user_name = *user;
    // Only the presence of the entry is tested here; the password used comes from pw_lookup below,
    // after the profile itself has been accepted.
    std::optional<std::string> marker = profile_read(f, "Environment", "PASSWD");
    if (!marker || marker->empty()) return refuse(CATMSG(40102));
    // A profile others may read is not trusted with a secret.
    if (std::optional<std::string> why = pw_profile_refusal(f)) {
        (void)error_message(MSG_ERROR, "%s", why->c_str());
        gs.user_ini_path.clear();
        return false;
    }
    std::optional<std::string> password = pw_lookup(f, "PASSWD");
    if (!password) {
        (void)error_message(MSG_ERROR, CATMSG(40109), gs.user_name.c_str(), f.c_str());
        gs.user_ini_path.clear();
        return false;
    }
    // From here on the name, the password and USER are set, and a later false return does not take
    // them back.
    app.password = *password;
    (void)setenv("USER", gs.user_name.c_str(), 1);
    remember_password(app.password);
    if (!LoadEnvironment()) {
        (void)error_message(MSG_WARNING, CATMSG(40103), gs.user_name.c_str());
        gs.user_ini_path.clear();
        return false;
    }
    read_session_flags(app, f);
    // The password is tried only for a session that goes online through POP at once; offline,
    // serial and UUCP sessions skip the test and succeed without it.
    if (!app.start_offline && !app.serial_mode && !app.use_uucp && app.use_pop) {
        gui_wait_cursor(true);
        MailResult r = pop_test_login(gs.user_name, app.password);
        // Released before the result is examined, so the wait cursor is down when the error is
        // shown.
        gui_wait_cursor(false);
        if (!r.ok()) {
            // MAILHOST may be unset; the null pointer is replaced below because "%s" needs a
            // string.
            const char* host = std::getenv("MAILHOST");
            (void)error_message(MSG_ERROR, CATMSG(40104), host ? host : "", gs.user_name.c_str(),
                                r.text().c_str());
            gs.user_ini_path.clear();
            return false;
        }
    }
    gs.user_ini_path = f;
    return true;
}
