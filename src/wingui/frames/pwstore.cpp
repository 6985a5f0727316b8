/*
 * Keeps passwords in the desktop keyring, or in a file of hex-coded entries when the keyring does
 * not take them and the caller allows it. The public calls first make the profile path absolute,
 * because that path and the item name together identify a secret in both stores. Storing and
 * lookup try the keyring before the file, and clearing goes through both. The file's owner and
 * mode are checked before an existing one is used for storing or lookup.
 */
#include "wingui/frames/pwstore.h"

#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "general/strfmt.h"
#include "platform/profile/profile.h"
#include "platform/qt/native.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/profhelp.h"

namespace {

// The attribute names here must match those passed to the store, lookup and clear calls. The
// static object outlives each call that gets its address.
const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.orvex.Password",
        SECRET_SCHEMA_NONE,
        {{"profile", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"item", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Only a bus the session names is asked: libsecret would otherwise try
// to start one through the X server, which may not be there.
bool session_bus_named() {
    const char* addr = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (addr && *addr) return true;
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    // With no address in the environment, the bus counts as named only if a socket called "bus"
    // exists in the runtime directory.
    if (!rt || !*rt) return false;
    struct stat st {};
    return ::stat((std::string(rt) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// realpath resolves links, so two names of one existing profile lead to the same secret. It fails
// for a file that does not exist yet; the path is then only made absolute by putting the working
// directory before it.
std::string absolute(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
    if (!path.empty() && path[0] == '/') return path;
    if (::getcwd(buf, sizeof buf)) return std::string(buf) + "/" + path;
    return path;
}

std::string hex(std::string_view s) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    // unsigned char keeps bytes above 0x7f from giving a negative index into digits.
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> unhex(std::string_view s) {
    // Reads only what hex() writes: pairs of lower-case digits. An odd length or any other
    // character gives nothing rather than part of a password.
    if (s.size() % 2) return std::nullopt;
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = val(s[i]), lo = val(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "4a" hi is 4 and lo is 10, so 4 << 4 | 10 is 74, the letter J.
        out += static_cast<char>(hi << 4 | lo);
    }
    return out;
}

constexpr char file_section[] = "Passwords";

// The newline keeps path and item apart, and the hex form keeps it, '=' and blanks out of the
// profile's key. "/p" with "PASSWD" becomes 2f700a504153535744.
std::string file_key(const std::string& profile, std::string_view item) {
    return hex(absolute(profile) + "\n" + std::string(item));
}

void warn(const std::string& text) {
    native().message_box(gui_state().profile_box_owner, text, "Orvex 4.0 - Warning",
                         MB_OK | MB_ICONEXCLAMATION);
}

// The file is trusted only when it is the user's own and nobody else can
// read or change it.
bool file_trusted(const std::string& path) {
    struct stat st {};
    // A missing file also gives false, without a warning, so callers run their own stat first to
    // tell the two cases apart.
    if (::stat(path.c_str(), &st) != 0) return false;
    // 077 covers every right of group and others: 0600 passes, while 0640 leaves 040 and is
    // refused.
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) return true;
    // Warns once a run for each path, through the set that report_unreadable_profile also uses.
    if (gui_state().unreadable_reported.insert(path).second)
        warn(str_format("The password file %s can be used by other users; its passwords are not "
                        "read until only you can read it.",
                        path.c_str()));
    return false;
}

bool secret_store(const std::string& profile, std::string_view item, std::string_view secret) {
    if (!session_bus_named()) return false;
    GError* err = nullptr;
    std::string label = "Orvex password (" + std::string(item) + ", " + profile + ")";
    // libsecret takes C strings, and a string_view need not end in a NUL, hence the copies.
    std::string it(item), sec(secret);
    gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                             sec.c_str(), nullptr, &err, "profile",
                                             profile.c_str(), "item", it.c_str(), nullptr);
    if (err) g_error_free(err);
    return ok;
}

std::optional<std::string> secret_lookup(const std::string& profile, std::string_view item) {
    if (!session_bus_named()) return std::nullopt;
    GError* err = nullptr;
    std::string it(item);
    gchar* pw = secret_password_lookup_sync(schema(), nullptr, &err, "profile", profile.c_str(),
                                            "item", it.c_str(), nullptr);
    if (err) g_error_free(err);
    // Null stands for a failed call as well as for no such secret; either way pw_lookup goes on to
    // the file.
    if (!pw) return std::nullopt;
    std::string out(pw);
    // The buffer belongs to libsecret's allocator, so it is copied first and then given back with
    // the matching call.
    secret_password_free(pw);
    return out;
}

void secret_clear(const std::string& profile, std::string_view item) {
    if (!session_bus_named()) return;
    GError* err = nullptr;
    std::string it(item);
    (void)secret_password_clear_sync(schema(), nullptr, &err, "profile", profile.c_str(), "item",
                                     it.c_str(), nullptr);
    if (err) g_error_free(err);
}

}  // namespace

std::string pw_file_path() { return user_config_dir() + "/passwords"; }

PwWhere pw_store(const std::string& profile, std::string_view item, std::string_view secret,
                 bool allow_file) {
    const std::string abs = absolute(profile);
    // False both when no bus is named and when the keyring refuses, so either case leads on to the
    // file.
    if (secret_store(abs, item, secret)) {
        // A copy left in the file from a session without a keyring goes.
        if (profile_read(pw_file_path(), file_section, file_key(abs, item)))
            (void)profile_write(pw_file_path(), file_section, file_key(abs, item), std::nullopt);
        // Without the removal above, a later session with no keyring would find the old password
        // in the file.
        return PwWhere::secret_service;
    }
    if (!allow_file) return PwWhere::none;
    const std::string path = pw_file_path();
    make_private_dirs(user_config_dir());
    struct stat st {};
    // A file that does not exist yet is fine and gets created below. One that fails the check is
    // left alone, and nothing is stored.
    if (::stat(path.c_str(), &st) == 0 && !file_trusted(path)) return PwWhere::none;
    // The value is in hex only so that any byte fits in a profile line; it hides nothing, as the
    // warning below tells the user.
    if (profile_write(path, file_section, file_key(abs, item), hex(secret)) != 0)
        return PwWhere::none;
    ::chmod(path.c_str(), 0600);
    warn(str_format("No keyring answers on the session bus: the password is kept in the file %s, "
                    "which only you can read, but it is not enciphered.",
                    path.c_str()));
    return PwWhere::file;
}

std::optional<std::string> pw_lookup(const std::string& profile, std::string_view item) {
    const std::string abs = absolute(profile);
    if (auto s = secret_lookup(abs, item)) return s;
    const std::string path = pw_file_path();
    struct stat st {};
    // A missing file is the ordinary case and gives nothing quietly; only an existing one can lead
    // to the warning.
    if (::stat(path.c_str(), &st) != 0 || !file_trusted(path)) return std::nullopt;
    auto v = profile_read(path, file_section, file_key(abs, item));
    if (!v) return std::nullopt;
    return unhex(*v);
}

void pw_clear(const std::string& profile, std::string_view item) {
    const std::string abs = absolute(profile);
    secret_clear(abs, item);
    const std::string path = pw_file_path();
    // Writes only when the key is there, so clearing an item that was not stored leaves the file
    // untouched.
    if (profile_read(path, file_section, file_key(abs, item)))
        (void)profile_write(path, file_section, file_key(abs, item), std::nullopt);
}

std::optional<std::string> pw_profile_refusal(const std::string& profile) {
    struct stat st {};
    // A profile that cannot be examined, for instance because it does not exist, gives no refusal.
    if (::stat(profile.c_str(), &st) != 0) return std::nullopt;
    if (st.st_uid != ::geteuid())
        return str_format("The profile %s belongs to another user, and it says a password is "
                          "stored for it: the stored password is not used.",
                          profile.c_str());
    // 044 is the read right of group and others: 0640 leaves 040 and is refused, 0600 leaves 0.
    if (st.st_mode & 044)
        return str_format("The profile %s can be read by other users, and it says a password is "
                          "stored for it: the stored password is not used until only you can read "
                          "the profile (chmod 600 %s).",
                          profile.c_str(), profile.c_str());
    return std::nullopt;
}
