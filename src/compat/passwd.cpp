/*
 * Builds user records from the password database. The process's own record is made on first use:
 * the entry found by uid comes first, the environment is written over it, and the result stays in
 * the engine record, where ov_getlogin finds it too. A lookup by name asks the database each time
 * and keeps nothing.
 */
#include "compat/passwd.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "general/engine_record.h"

namespace {

// The password entry's part of the engine record.
struct PasswdState {
    std::optional<UserRecord> own;
};

// A variable set to an empty string counts as unset, so an empty HOME leaves the database's
// directory in place.
std::optional<std::string> env_value(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// The database's entry through the reentrant calls, whose buffer grows as
// the entry needs.
template <typename Lookup>
std::optional<UserRecord> lookup(Lookup call) {
    // sysconf gives -1 when it has no size to suggest; the buffer then starts at 1024 bytes, and
    // each ERANGE doubles it.
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(hint > 0 ? static_cast<size_t>(hint) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    int err;
    while ((err = call(&entry, buf.data(), buf.size(), &found)) == ERANGE)
        buf.resize(buf.size() * 2);
    if (err != 0 || !found) return std::nullopt;
    // The entry's strings point into buf, which ends with this call, so they are copied.
    UserRecord r;
    if (found->pw_name) r.login = found->pw_name;
    if (found->pw_dir) r.home = found->pw_dir;
    if (found->pw_gecos) r.comment = found->pw_gecos;
    r.uid = found->pw_uid;
    return r;
}

UserRecord fill_own_record() {
    const uid_t uid = getuid();
    std::optional<UserRecord> db = lookup([uid](passwd* e, char* b, size_t n, passwd** out) {
        return getpwuid_r(uid, e, b, n, out);
    });
    UserRecord r = db ? *db : UserRecord{};
    // Without a database entry the record is a default one, whose uid 0 would mean root.
    r.uid = uid;
    if (std::optional<std::string> user = env_value("USER")) r.login = user;
    if (std::optional<std::string> home = env_value("HOME")) r.home = home;
    r.full_name = env_value("REALNAME");
    if (!r.full_name) r.full_name = env_value("NAME");
    return r;
}

}  // namespace

const UserRecord& ov_getpwuid() {
    PasswdState& st = ov_state<PasswdState>();
    if (!st.own) st.own = fill_own_record();
    return *st.own;
}

std::optional<UserRecord> ov_getpwnam(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string login(name);
    return lookup([&login](passwd* e, char* b, size_t n, passwd** out) {
        return getpwnam_r(login.c_str(), e, b, n, out);
    });
}

const char* ov_getlogin() {
    const UserRecord& r = ov_getpwuid();
    return r.login ? r.login->c_str() : nullptr;
}
