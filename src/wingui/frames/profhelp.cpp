/*
 * Turns settings text into booleans, colours, window placements and environment entries. A reader
 * given a file name first checks whether it means orvex.ini: if so the lookup tries the user's
 * copy and then the system's, otherwise it goes straight to the named file. Section loads run the
 * other way round, system file first, so that a later entry can overwrite an earlier one. The
 * session state links the steps: it holds the owner of the error boxes, the paths already reported
 * and the user's profile path once found. LoadEnvironment sets that owner, so it comes before
 * reads that may need a box.
 */
#include "wingui/frames/profhelp.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "general/strfmt.h"
#include "platform/profile/profile.h"
#include "platform/qt/native.h"
#include "shell/option_list.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/timezone.h"
#include "wingui/items/resdata.h"

namespace {

constexpr char error_caption[] = "Orvex 4.0 - Error";

// The casts matter: tolower is undefined for the negative values a plain char can give for bytes
// above 0x7f.
bool same_ci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void error_box(const std::string& text) {
    native().message_box(gui_state().profile_box_owner, text, error_caption, MB_OK | MB_ICONSTOP);
}

// Sends the names that mean orvex.ini through the two-copy lookup, so the readers below accept
// either a real path or the bare name.
std::optional<std::string> profile_value(const std::string& file, std::string_view section,
                                          std::string_view key) {
    if (is_app_ini(file)) return app_ini_read(section, key);
    return profile_read(file, section, key);
}

// An empty text is not a false word, so a variable set to nothing counts as yes in env_says_yes.
bool is_false_word(std::string_view v) {
    return same_ci(v, "no") || same_ci(v, "false") || same_ci(v, "off") || v == "0";
}

// The numbers of `text`, read as decimal integers separated by commas
// (blanks around them allowed); nothing when anything else is there.
std::optional<std::vector<long>> numbers(std::string_view text) {
    std::vector<long> out;
    std::string s(text);
    const char* p = s.c_str();
    while (true) {
        while (*p == ' ' || *p == '\t') ++p;
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success; a leftover ERANGE would
        // reject a good number.
        errno = 0;
        long v = std::strtol(p, &end, 10);
        // No digits were read when end == p, so an empty text and a trailing comma both give
        // nothing: "1,2," reads 1 and 2, then fails at the end.
        if (end == p || errno == ERANGE) return std::nullopt;
        out.push_back(v);
        p = end;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') return out;
        if (*p != ',') return std::nullopt;
        ++p;
    }
}

}  // namespace

void report_unreadable_profile(const std::string& path, std::string_view section) {
    // insert tells whether the path is new, so a second section wanted from the same file stays
    // quiet. The password file's warning uses the same set.
    if (!gui_state().unreadable_reported.insert(path).second) return;
    error_box(str_format("Can't read %.*s section from %s.", static_cast<int>(section.size()),
                         section.data(), path.c_str()));
}

std::string user_config_dir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/orvex";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/orvex";
}

void make_private_dirs(const std::string& dir) {
    // Starts at 1 so that a leading slash is not taken as a directory of its own, and runs up to
    // size() so that the last part is made too: "/a/b" makes "/a", then "/a/b".
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        // A directory that is already there keeps its mode and the walk goes on. Any other failure
        // ends it without a word, so callers notice only when their own write fails.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

std::string app_ini_system() { return profile_path("orvex.ini"); }

std::string app_ini_own() { return user_config_dir() + "/orvex.ini"; }

bool is_app_ini(std::string_view file) {
    return same_ci(file, "orvex.ini") || file == app_ini_system() || file == app_ini_own();
}

std::optional<std::string> app_ini_read(std::string_view section, std::string_view key) {
    // A key in the user's copy hides the system's. Removing it there with app_ini_write therefore
    // brings the system's value back when the two files differ.
    if (auto v = profile_read(app_ini_own(), section, key)) return v;
    if (app_ini_system() == app_ini_own()) return std::nullopt;
    return profile_read(app_ini_system(), section, key);
}

int app_ini_write(std::string_view section, std::string_view key,
                  std::optional<std::string_view> value) {
    make_private_dirs(user_config_dir());
    return profile_write(app_ini_own(), section, key, value);
}

bool ForEachProfileEntry(ProfileFile which, std::string_view section,
                         const std::function<void(std::string_view entry)>& fn) {
    std::vector<std::string> files;
    if (which == ProfileFile::app) {
        files.push_back(app_ini_system());
        // Skipped when both names are one file, or each entry would be passed to fn twice.
        if (app_ini_own() != app_ini_system()) files.push_back(app_ini_own());
    } else {
        auto user = GetUserIniPath();
        if (!user) return false;
        files.push_back(*user);
    }
    bool found = false;
    for (const std::string& f : files) {
        ProfileSection s = profile_section(f, section);
        if (s.status == ProfileSection::unreadable) {
            report_unreadable_profile(f, section);
            // One unreadable file does not stop the other: the result is still true if the section
            // turns up there.
            continue;
        }
        if (s.status != ProfileSection::found) continue;
        found = true;
        // Entries are names beginning with a letter, as variables and
        // resources are named; comments and stray lines are not entries.
        for (const auto& [k, v] : s.entries)
            if (std::isalpha(static_cast<unsigned char>(k[0]))) fn(k + "=" + v);
    }
    return found;
}

void PutEnvironmentEntry(std::string_view entry) {
    size_t eq = entry.find('=');
    // The split is at the first '=', so later ones stay in the value: "A=b=c" sets A to "b=c".
    if (eq == std::string_view::npos || eq == 0) return;
    std::string name(entry.substr(0, eq));
    // PASSWD is matched in any case, while TZ below must be in capitals to be taken as a zone.
    if (same_ci(name, "PASSWD")) return;
    // The profile keeps the zone the user picked from the list; the run
    // time gets that zone's full rules.
    if (name == "TZ") {
        apply_time_zone(entry.substr(eq + 1));
        return;
    }
    ::setenv(name.c_str(), std::string(entry.substr(eq + 1)).c_str(), 1);
}

bool LoadEnvironment(std::uint32_t owner) {
    // Set before anything is read, since an unreadable profile puts up its box during the loads
    // below.
    gui_state().profile_box_owner = owner;
    (void)ForEachProfileEntry(ProfileFile::app, "Environment", PutEnvironmentEntry);
    return ForEachProfileEntry(ProfileFile::user, "Environment", PutEnvironmentEntry);
}

bool LoadResourceData(ProfileFile which) {
    return ForEachProfileEntry(which, "ResourceData", ApplyResourceDataEntry);
}

bool GetPrivateProfileBool(std::string_view section, std::string_view key, bool dflt,
                           const std::string& file) {
    auto v = profile_value(file, section, key);
    if (!v) return dflt;
    if (is_false_word(*v)) return false;
    if (same_ci(*v, "yes") || same_ci(*v, "true") || same_ci(*v, "on") || *v == "1") return true;
    // Neither a yes nor a no word: only the first run of digits counts. "level 10 of 0" gives "10"
    // and is true; "-0" gives "0" and is false.
    size_t d = v->find_first_of("0123456789");
    if (d == std::string::npos) return false;
    size_t e = v->find_first_not_of("0123456789", d);
    std::string digits = v->substr(d, e == std::string::npos ? std::string::npos : e - d);
    // Looking for a digit other than 0 avoids a conversion, so a number of any length cannot
    // overflow.
    return digits.find_first_not_of('0') != std::string::npos;
}

std::uint32_t GetPrivateProfileRgb(std::string_view section, std::string_view key,
                                   std::uint32_t dflt, const std::string& file) {
    auto v = profile_value(file, section, key);
    if (!v) return dflt;
    auto n = numbers(*v);
    // Numbers after the third are ignored, but a text that numbers() cannot read to its end gives
    // the default even if its first three are good.
    if (!n || n->size() < 3) return dflt;
    auto part = [](long x) { return static_cast<std::uint32_t>(x < 0 ? 0 : x > 255 ? 255 : x); };
    // Red lands in the lowest byte: "300,128,-5" clamps to 255, 128 and 0 and gives 0x000080ff.
    return part((*n)[0]) | part((*n)[1]) << 8 | part((*n)[2]) << 16;
}

std::optional<std::string> FindUserIniFile(std::string_view user) {
    if (user.empty()) return std::nullopt;
    auto v = app_ini_read("Users", user);
    // An empty value under the user's name counts as no profile, the same as a missing key.
    if (!v || v->empty()) return std::nullopt;
    return profile_path(*v);
}

std::optional<std::string> GetUserIniPath() {
    const GuiState& st = gui_state();
    // After an unattended start the [Users] list is not consulted, even when no path was given.
    if (st.auto_login) {
        if (st.user_ini_path.empty()) return std::nullopt;
        return st.user_ini_path;
    }
    return FindUserIniFile(st.user_name);
}

std::optional<std::string> GetUserIniFile() {
    GuiState& st = gui_state();
    // Looks up once: a path that is already set is returned as it is, whatever user_name says by
    // then. A failed lookup is not remembered and is tried again next time.
    if (st.user_ini_path.empty()) {
        if (auto p = FindUserIniFile(st.user_name)) st.user_ini_path = *p;
    }
    if (st.user_ini_path.empty()) return std::nullopt;
    return st.user_ini_path;
}

namespace {

bool env_says_yes(const char* name) {
    const char* v = std::getenv(name);
    return v && !(is_false_word(v));
}

}  // namespace

bool using_uucp() { return env_says_yes("USE_UUCP"); }

// Unset means yes here, unlike using_uucp, where unset means no. USE_POP=0 or "off" turns it off.
bool using_pop() { return std::getenv("USE_POP") == nullptr || env_says_yes("USE_POP"); }

bool IsUserSetupDisabled() {
    return GetPrivateProfileBool("Setup", "DisableUserSetup", false, "orvex.ini");
}

bool is_connected() {
    const GuiState& st = gui_state();
    // Once a state has been seen it decides; until then any non-empty value of the variable counts
    // as connected.
    if (st.connected_seen) return st.connected_state;
    const char* v = get_var("connected");
    return v && *v;
}

bool local_book_available() {
    return var_has_word("address_check", "local_book_avail") ||
           GetPrivateProfileBool("Environment", "LocalAddressBook", false, "orvex.ini");
}

std::optional<std::string> GetStateFile() {
    if (auto user = GetUserIniFile())
        if (GetPrivateProfileBool("General", "SaveState", false, *user)) return user;
    if (GetPrivateProfileBool("General", "SaveState", false, "orvex.ini")) return "orvex.ini";
    return std::nullopt;
}

std::optional<WindowPlacement> ReadWindowPlacement(const std::string& file, std::string_view key) {
    auto v = profile_value(file, "General", key);
    if (!v) return std::nullopt;
    auto n = numbers(*v);
    if (!n || n->size() != 10) return std::nullopt;
    const std::vector<long>& x = *n;
    // long can be wider than int, so each number is checked before the casts below could cut it
    // short.
    for (long e : x)
        if (e < -0x7fffffffL - 1 || e > 0x7fffffffL) return std::nullopt;
    // The first two go into unsigned fields, where a negative number would turn into a huge one.
    // The coordinates may be negative.
    if (x[0] < 0 || x[1] < 0) return std::nullopt;
    WindowPlacement p;
    p.flags = static_cast<unsigned>(x[0]);
    p.show = static_cast<unsigned>(x[1]);
    p.min_x = static_cast<int>(x[2]);
    p.min_y = static_cast<int>(x[3]);
    p.max_x = static_cast<int>(x[4]);
    p.max_y = static_cast<int>(x[5]);
    p.left = static_cast<int>(x[6]);
    p.top = static_cast<int>(x[7]);
    p.right = static_cast<int>(x[8]);
    p.bottom = static_cast<int>(x[9]);
    return p;
}

bool WriteWindowPlacement(const std::string& file, std::string_view key, const WindowPlacement& p) {
    // The order of the fields must match the indexes in ReadWindowPlacement, which accepts exactly
    // ten numbers.
    std::string v = str_format("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.show, p.min_x, p.min_y,
                               p.max_x, p.max_y, p.left, p.top, p.right, p.bottom);
    if (is_app_ini(file)) return app_ini_write("General", key, v) == 0;
    return profile_write(file, "General", key, v) == 0;
}

bool RemoveConnectState(const std::string& profile) {
    return profile_drop_key(profile, "CONNECT_STATE") == 0;
}

std::string make_dos_filename(std::string_view path, std::optional<std::string_view> ext) {
    static constexpr std::string_view valid =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$#@!-{}_'~";
    size_t slash = path.rfind('/');
    std::string out(slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1));
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The base name ends at its first dot but the extension starts after the last: "/tmp/my
    // report.v2.text" gives "/tmp/my_repor.tex".
    base = base.substr(0, base.find('.'));
    for (char c : base.substr(0, 8)) out += valid.find(c) == std::string_view::npos ? '_' : c;
    if (out.empty()) out = "ovtemp";
    if (ext && !ext->empty()) {
        if (ext->front() != '.') out += ".";
        // Both spellings give the same result: ".html" keeps 4 characters with its dot, "html"
        // keeps 3 after the added one.
        out += ext->substr(0, ext->front() == '.' ? 4 : 3);
        return out;
    }
    size_t dot = path.rfind('.');
    // A dot inside a directory name is no extension, and neither is a final dot: "/a.b/readme" and
    // "/a.b/readme." both end in "readme.OV4".
    if (dot != std::string_view::npos && dot + 1 < path.size() &&
        (slash == std::string_view::npos || dot > slash))
        out += "." + std::string(path.substr(dot + 1, 3));
    else
        out += ".OV4";
    return out;
}

std::string AppendPathComponent(std::string dir, std::string_view name) {
    // An empty dir gives "/name", a path from the root.
    if (dir.empty() || dir.back() != '/') dir += '/';
    dir += name;
    return dir;
}
