#include "wingui/frames/login.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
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
    app.use_uucp = GetPrivateProfileBool("Environment", "USE_UUCP", false, file);
    app.use_pop = GetPrivateProfileBool("Environment", "USE_POP", true, file);
    app.start_offline = GetPrivateProfileBool("Environment", "STARTOFFLINE", true, file);
    app.serial_mode = GetPrivateProfileBool("Environment", "USE_SERIAL", false, file);
}

std::string_view trim_blanks(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Whether the profile text has a section of that name (case-blind).
bool has_section(const std::string& file, std::string_view name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::string_view l = trim_blanks(line);
        if (l.size() >= 2 && l.front() == '[' && l.back() == ']' &&
            ci_equal(trim_blanks(l.substr(1, l.size() - 2)), name))
            return true;
    }
    return false;
}

// The user's copy of "orvex.ini" that a new user's [Users] entry makes is a
// shared file, and one without an Environment section is taken for a broken
// installation; the copy gets an empty section when it has none.
bool ensure_environment_section() {
    const std::string own = app_ini_own();
    if (has_section(own, "Environment")) return true;
    std::ofstream out(own, std::ios::app);
    out << "[Environment]\n";
    out.flush();
    return static_cast<bool>(out);
}

std::string login_name() {
    if (const char* u = std::getenv("USER"); u && *u) return u;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
    return "user";
}

}  // namespace

std::optional<std::string> AutoLoginPath(const strvec& args) {
    if (args.size() != 1) return std::nullopt;
    const std::string& a = args[0];
    if (a.size() < 2 || a[0] != '@') return std::nullopt;
    return a.substr(1);
}

bool ReadAutoLogin(OApp& app) {
    GuiState& gs = gui_state();
    gs.user_ini_path.clear();
    std::optional<std::string> path = AutoLoginPath(app.Args());
    if (!path) return false;
    const std::string& f = *path;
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
    gs.user_name = *user;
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
    app.password = *password;
    (void)setenv("USER", gs.user_name.c_str(), 1);
    remember_password(app.password);
    if (!LoadEnvironment()) {
        (void)error_message(MSG_WARNING, CATMSG(40103), gs.user_name.c_str());
        gs.user_ini_path.clear();
        return false;
    }
    read_session_flags(app, f);
    if (!app.start_offline && !app.serial_mode && !app.use_uucp && app.use_pop) {
        gui_wait_cursor(true);
        MailResult r = pop_test_login(gs.user_name, app.password);
        gui_wait_cursor(false);
        if (!r.ok()) {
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

bool StartWithoutDialog(OApp& app) {
    GuiState& gs = gui_state();
    std::string user = app_ini_read("General", "LastUser").value_or("");
    if (user.empty()) user = login_name();
    gs.auto_login = false;
    gs.user_name = user;
    std::optional<std::string> path = FindUserIniFile(user);
    if (path && file_exists(*path)) {
        app.login_note = str_format(CATMSG(40105), path->c_str(), user.c_str());
    } else {
        // A new profile in the user's own configuration directory, named
        // in the user's own copy of "orvex.ini".
        make_private_dirs(user_config_dir());
        path = AppendPathComponent(user_config_dir(), user + ".ini");
        if (profile_write(*path, "Environment", "USER", user) != 0 ||
            app_ini_write("Users", user, *path) != 0 || !ensure_environment_section()) {
            (void)error_message(MSG_SYS_ERROR, CATMSG(40107), path->c_str());
            return false;
        }
        app.login_note = str_format(CATMSG(40106), path->c_str(), user.c_str());
    }
    gs.user_ini_path = *path;
    (void)setenv("USER", user.c_str(), 1);
    if (profile_read(*path, "Environment", "PASSWD").value_or("") != "" && !pw_profile_refusal(*path)) {
        if (std::optional<std::string> pw = pw_lookup(*path, "PASSWD")) {
            app.password = *pw;
            remember_password(app.password);
        }
    }
    if (!LoadEnvironment()) {
        (void)error_message(MSG_WARNING, CATMSG(40103), user.c_str());
        return false;
    }
    read_session_flags(app, *path);
    return true;
}
