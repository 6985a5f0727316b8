#include "shell/init.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/front_end.h"
#include "shell/libdir.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_desc.h"
#include "shell/var_hooks.h"
#include "shell/vartab.h"

namespace {

constexpr const char program_name[] = "orvex";
constexpr const char default_spool_dir[] = "/var/mail";

// What the password database says of a user.
struct UserRecord {
    std::string name;
    std::string home;
    std::string comment;
};

const char* nonempty_env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

std::optional<UserRecord> record_of(const struct passwd* pw) {
    if (!pw) return std::nullopt;
    return UserRecord{pw->pw_name ? pw->pw_name : "", pw->pw_dir ? pw->pw_dir : "",
                      pw->pw_gecos ? pw->pw_gecos : ""};
}

// The process's own user; USER names the login in place of the entry's.
std::optional<UserRecord> process_user() {
    std::optional<UserRecord> rec = record_of(getpwuid(getuid()));
    if (const char* user = nonempty_env("USER")) {
        if (!rec) rec.emplace();
        rec->name = user;
    }
    return rec;
}

bool is_dir(const std::string& path) {
    struct stat sb {};
    return stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// The path with its prefixes expanded through the hook; as written without
// one.  Nothing when the expansion fails.
std::optional<std::string> expanded(std::string_view path) {
    const VarHooks& h = var_hooks();
    if (!h.expand_path) return std::string(path);
    std::string error;
    return h.expand_path(path, error);
}

void make_library_paths(InitState& s) {
    auto in_lib = [&](const char* name) { return s.library_dir + "/" + name; };
    s.system_rc_path = in_lib("system.rc");
    s.variable_file_path = in_lib(var_file_name);
    s.forms_path = in_lib("forms");
    s.attach_types_path = in_lib("attach.typ");
    s.command_help_path = in_lib("command.hlp");
    if (!gui_on_terminal()) s.gui_help_path = in_lib("tool.hlp");
}

std::string string_var(std::string_view name) {
    const char* v = get_var(name);
    return v ? v : "";
}

}  // namespace

InitState& init_state() {
    return ov_state<InitState>();
}

const std::string& env_password() {
    InitState& st = init_state();
    if (const char* p = std::getenv("PASSWD")) {
        st.env_password = p;
        ::unsetenv("PASSWD");
    }
    return st.env_password;
}

std::string make_absolute(std::string_view path) {
    if (!path.empty() && path[0] == '/') return std::string(path);
    std::string dir(256, '\0');
    while (getcwd(dir.data(), dir.size()) == nullptr) {
        if (errno != ERANGE) return std::string(path);
        dir.resize(dir.size() * 2);
    }
    dir.resize(dir.find('\0'));
    if (path.empty()) return dir;
    if (dir.back() != '/') dir += '/';
    return dir + std::string(path);
}

std::optional<std::string> search_library_dir(std::string_view path) {
    auto accepted = [](std::string_view candidate) -> std::optional<std::string> {
        if (candidate.empty()) return std::nullopt;
        std::optional<std::string> p = expanded(candidate);
        if (!p || !is_dir(*p)) return std::nullopt;
        return make_absolute(*p);
    };
    if (!path.empty()) return accepted(path);
    std::string prog = program_directory();
    const std::string candidates[] = {
        nonempty_env("OVLIB") ? nonempty_env("OVLIB") : "",
        prog + "/lib",
        prog + "/../share/orvex",
        "/usr/share/orvex",
    };
    for (const std::string& c : candidates)
        if (std::optional<std::string> dir = accepted(c)) return dir;
    return std::nullopt;
}

int find_library_dir(std::string_view path) {
    InitState& s = init_state();
    if (path.empty() && !s.library_dir.empty()) {
        make_library_paths(s);
        return 0;
    }
    if (std::optional<std::string> dir = search_library_dir(path)) {
        s.library_dir = std::move(*dir);
        make_library_paths(s);
        return 0;
    }
    error_message(MSG_ERROR, CATMSG(26892), program_name);
    if (ov_engine().engine_flags & EF_NOT_TTY) return -1;
    throw ov_exit_request{-1};
}

std::string full_name_from_comment(std::string_view comment, std::string_view login) {
    comment = comment.substr(0, comment.find(','));
    std::string name;
    for (char c : comment) {
        if (c != '&') {
            name += c;
            continue;
        }
        std::string l(login);
        if (!l.empty()) l[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(l[0])));
        name += l;
    }
    return name;
}

std::optional<std::string> private_temp_dir() {
    std::string error;
    std::optional<std::string> dir = private_tmp_dir(error);
    if (!dir) {
        const int err = errno;
        const std::string path = private_tmp_path();
        errno = err;
        error_message(MSG_SYS_ERROR, "%s", path.c_str());
    }
    return dir;
}

void init_user(std::optional<std::string_view> login) {
    InitState& s = init_state();
    EngineState& st = ov_engine();
    std::string home, realname;
    std::optional<UserRecord> rec;
    if (!login) {
        home = string_var(var_name("home"));
        realname = string_var(var_name("realname"));
        if (realname.empty()) {
            if (const char* name = nonempty_env("NAME")) realname = name;
        }
        rec = process_user();
    } else {
        rec = record_of(getpwnam(std::string(*login).c_str()));
        st.engine_flags |= EF_PICKY;
    }
    if (rec) {
        s.login_name = rec->name;
        if (home.empty()) home = rec->home;
        if (realname.empty()) realname = full_name_from_comment(rec->comment, s.login_name);
    } else {
        const char* l = getlogin();
        s.login_name = l ? l : CATMSG(26885);
    }

    const bool unset = home.empty();
    if (unset || access(home.c_str(), W_OK) != 0) {
        if (unset)
            print(CATMSG(26886));
        else
            error_message(MSG_SYS_ERROR, "%s", home.c_str());
        st.engine_flags |= EF_PRINTED;
        home = private_temp_dir().value_or("/tmp");
        print(CATMSG(26887), home.c_str());
    }

    (void)set_var(var_name("home"), "=", home);
    if (!s.login_name.empty()) (void)set_var(var_name("user"), "=", s.login_name);
    if (!realname.empty()) (void)set_var(var_name("realname"), "=", realname);

    const char* spool = nonempty_env("SPOOL");
    s.spool_dir = spool ? spool : default_spool_dir;
    if (!login && !s.mailbox_path) {
        const char* mail = nonempty_env("MAIL");
        s.mailbox_path = mail ? std::string(mail) : s.spool_dir + "/" + s.login_name;
    }
}

std::optional<std::string> user_rc_path(bool as_command, bool create, bool for_saving) {
    if (const char* rc = nonempty_env("ORVEXRC")) return std::string(rc);
    if (!for_saving) {
        if (const char* rc = nonempty_env("MAILRC")) return std::string(rc);
    }
    std::string home = string_var(var_name("home"));
    if (home.empty()) home = private_temp_dir().value_or("/tmp");
    for (const char* name : {"orvex.rc", "vell.rc"}) {
        std::string path = home + "/" + name;
        if (access(path.c_str(), R_OK) == 0) return path;
    }
    if (as_command && !for_saving) return init_state().system_rc_path;
    if (create) return home + "/orvex.rc";
    return std::nullopt;
}

const std::optional<std::string>& host_name() {
    InitState& s = init_state();
    if (!s.host) {
        const char* h = std::getenv("OVHOST");
        s.host = h ? std::optional<std::string>(h) : std::nullopt;
    }
    return *s.host;
}

int init_engine() {
    InitState& s = init_state();
    const int found = find_library_dir();
    init_user();
    s.host_names.clear();
    if (const std::optional<std::string>& host = host_name(); host && !host->empty()) {
        s.host_names.push_back(*host);
        (void)set_var(var_name("hostname"), "=", *host);
    }
    if (found != 0) return found;
    (void)set_env("OVLIB", s.library_dir);
    var_hooks().library_dir = s.library_dir;
    return load_var_descriptions(s.variable_file_path);
}
