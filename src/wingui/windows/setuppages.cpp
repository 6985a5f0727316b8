// The setup dialog's pages: what each page shows, where its values come
// from and go to, the checks at OK, the user's profile file and
// directories, the font and modem pages.
//
// The pages edit POSIX paths: a directory is absolute, has no empty
// component and no component "." or "..", and each component is a name the
// file system takes.  Paths keep their case; host names and ports are
// compared and stored in lower case, as hosts are named without regard to
// case.  Whether a directory exists is asked with stat: the process has
// one working directory, and the engine's relative paths depend on it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "shell/init.h"
#include "shell/paths.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/ovapp.h"
#include "wingui/frames/profhelp.h"
#include "wingui/items/fontset.h"
#include "wingui/items/gdicache.h"
#include "wingui/windows/setupdlg.h"

namespace {

// The directory fields hold at most this many characters.
constexpr size_t kDirLimit = 64;
constexpr size_t kInboxLimit = 64;
constexpr size_t kOutboxShown = 100;
constexpr size_t kRealNameLimit = 120;
constexpr int kDefaultTimeZone = 44;   // "Pacific U.S./Canada; Yukon; Tijuana (PST+08:00)"

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool is_dir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The directory part of a path (before its last "/"); empty without one.
std::string dir_part(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string after_last_slash(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The installation's root: OVROOT from the environment, else from the
// shared profile's Environment, else the user's configuration directory
// (where the program keeps its profiles when nothing says otherwise).
std::string root_dir() {
    if (const char* env = std::getenv("OVROOT"); env && *env) return env;
    if (std::optional<std::string> r = app_ini_read("Environment", "OVROOT"); r && !r->empty()) return *r;
    return user_config_dir();
}

std::string users_dir() {
    if (std::optional<std::string> u = app_ini_read("Setup", "USERSDIR"); u && !u->empty()) return *u;
    return root_dir() + "/users";
}

// The modem list lies in the installation's root when one is named, else
// in the library directory.
std::string modem_list_path() {
    if (const char* env = std::getenv("OVROOT"); env && *env) return std::string(env) + "/modem.lst";
    if (std::optional<std::string> r = app_ini_read("Environment", "OVROOT"); r && !r->empty())
        return *r + "/modem.lst";
    if (std::optional<std::string> lib = search_library_dir("")) return *lib + "/modem.lst";
    return "modem.lst";
}

bool store_passwords_allowed() { return GetPrivateProfileBool("Setup", "StorePW", false, "orvex.ini"); }

// A base made unique by digits that overwrite its last characters, so it
// keeps its length ("reader": "reade1", ..., "reade9", "read10").
std::string numbered(const std::string& base, int n) {
    std::string digits = std::to_string(n);
    if (digits.size() >= base.size()) return digits;
    return base.substr(0, base.size() - digits.size()) + digits;
}

// Gives up on making a name unique after this many tries: a directory of
// that many users of one name is no directory a user made.
constexpr int kMaxNumbered = 100000;

// A new file only its user can read, holding a copy of `from` (none when
// empty); false with errno set, and no file left, when it cannot be made.
bool make_private_file(const std::string& path, const std::string& from) {
    std::string bytes;
    if (!from.empty()) {
        std::FILE* in = std::fopen(from.c_str(), "rbe");
        if (!in) return false;
        char chunk[4096];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.append(chunk, got);
        const bool failed = std::ferror(in) != 0;
        std::fclose(in);
        if (failed) {
            errno = EIO;
            return false;
        }
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : EIO;
            (void)::close(fd);
            (void)::unlink(path.c_str());
            errno = e;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int e = errno;
        (void)::unlink(path.c_str());
        errno = e;
        return false;
    }
    return true;
}

// What the user is told; every box of the pages' checks has the stop icon.
void stop_box(NativeWnd owner, const std::string& text) {
    (void)native().message_box(owner, text, CATMSG(41740), MB_OK | MB_ICONSTOP);
}

// A value the user's profile may leave to the shared profile or to the
// built-in default (`inherited`): kept absent while the page shows the
// inherited value, so that the user's file holds only what the user chose.
template <typename T, typename Setter>
void store_own(const std::optional<T>& own, const T& inherited, const T& value, Setter set) {
    if (!own && value == inherited) return;
    set(std::optional<T>(value));
}

}  // namespace

// --- loading and storing -------------------------------------------------

void CParentDlg::LoadPages(OUserSettings& system, OUserSettings& user) {
    SetupValues& v = values_;
    const std::string root = root_dir();
    const std::string base = SafeBaseName(user_name_).value_or("");
    auto pick = [](auto own, auto sys, auto dflt) { return own ? *own : sys ? *sys : dflt; };
    auto flag = [](std::optional<bool> own, std::optional<bool> sys) {
        return own ? int(*own) : sys ? int(*sys) : 0;
    };

    v.home_dir = user.GetHome().value_or(base.empty() ? users_dir() : users_dir() + "/" + base);
    v.folder_dir = user.GetFolder().value_or(v.home_dir + "/mail");
    v.detach_dir = user.GetDetachDir().value_or(v.folder_dir + "/detach.dir");
    v.temp_dir = pick(user.GetTmpDir(), system.GetTmpDir(), root + "/tmp");

    v.connect_mode = user.GetConnectMode().value_or(0);
    v.init_check = flag(user.GetInitCheck(), system.GetInitCheck());
    v.use_sync = flag(user.GetUseSync(), system.GetUseSync());
    v.preserve = flag(user.GetPreserve(), system.GetPreserve());
    if (std::optional<std::string> mail = user.GetMail())
        v.inbox = dir_part(*mail) == v.folder_dir ? after_last_slash(*mail) : *mail;
    else
        v.inbox = "mailbox";
    const std::string none;
    v.mail_host = lower(pick(user.GetMailHost(), system.GetMailHost(), none));
    v.mail_port = lower(pick(user.GetMailPort(), system.GetMailPort(), none));

    v.address_book_host = lower(pick(user.GetAddressBookHost(), system.GetAddressBookHost(), none));
    v.address_book_port = lower(pick(user.GetAddressBookPort(), system.GetAddressBookPort(), none));
    std::optional<std::string> queue = user.GetMailQueue();
    v.outbox = queue ? after_last_slash(*queue) : "mail.que";
    v.smtp_host = lower(pick(user.GetSmtpHost(), system.GetSmtpHost(), none));
    v.smtp_port = lower(pick(user.GetSmtpPort(), system.GetSmtpPort(), none));
    v.pc_host = lower(pick(user.GetPcHostName(), system.GetPcHostName(), none));
    v.time_zone = pick(user.GetTimeZone(), system.GetTimeZone(), kDefaultTimeZone);

    // "realname" in the list says the O-POP host sets the name (index 0).
    v.realname_source = pick(user.GetSyncRealName(), system.GetSyncRealName(), true) ? 1 : 0;
    v.real_name = user.GetRealName().value_or("");
    v.remember_password = store_passwords_allowed() && user.GetStorePassword().value_or(false) ? 1 : 0;
    v.font_selection = 0;

    v.download_config = flag(user.GetSyncConfig(), system.GetSyncConfig());
    v.opop_host = lower(pick(user.GetOyncHost(), system.GetOyncHost(), none));
    v.opop_port = lower(pick(user.GetOyncPort(), system.GetOyncPort(), none));
    v.remote_prefs = flag(user.GetSyncPrefs(), system.GetSyncPrefs());

    const SetupValues d;   // the modem's and the script's defaults
    v.data_bits = user.GetDataBits().value_or(d.data_bits);
    v.redial_delay = user.GetRedialDelaySeconds().value_or("5");
    v.parity = user.GetParity().value_or(d.parity);
    v.phone = user.GetPhoneNumber().value_or("");
    v.port = user.GetPort().value_or(d.port);
    v.handshaking = user.GetHandshaking().value_or(d.handshaking);
    v.redial_tries = user.GetDialRetries().value_or("10");
    v.baud = user.GetBaud().value_or(d.baud);
    v.stop_bits = user.GetStopBits().value_or(d.stop_bits);
    v.terminal_emulation = user.GetTerminalEmulation().value_or(d.terminal_emulation);
    v.dial_timeout = user.GetTimeoutSeconds().value_or("30");
    v.modem = user.GetModemBrand().value_or(d.modem);
    v.serial_timeout = user.GetIOTimeoutSeconds().value_or("30");
    v.log_login = user.GetLogScriptExchange().value_or(0);
    v.script_timeout = user.GetScriptTimeoutSeconds().value_or("10");
    v.host_prompt = user.GetHostPrompt().value_or("%");

    if (!fonts_) fonts_ = std::make_unique<OFontSettings>();
    if (const OFontSettings* f = user.GetFonts()) fonts_->Assign(*f);
}

void CParentDlg::StorePages(OUserSettings& system, OUserSettings& user) {
    const SetupValues& v = values_;
    const std::string root = root_dir();
    auto text = [](const std::string& s) { return s.empty() ? std::nullopt : std::optional<std::string>(s); };

    user.SetHome(text(v.home_dir));
    user.SetFolder(text(v.folder_dir));
    user.SetDetachDir(text(v.detach_dir));
    // The temporary directory, the hosts, the PC's name and the zone are
    // left to the shared profile where they equal its values.
    {
        const std::optional<std::string> sys = system.GetTmpDir();
        if (sys && *sys == v.temp_dir)
            user.SetTmpDir(std::nullopt);
        else
            store_own(user.GetTmpDir(), sys.value_or(root + "/tmp"), v.temp_dir,
                      [&](std::optional<std::string> x) { user.SetTmpDir(text(*x)); });
    }
    store_own(user.GetConnectMode(), 0, v.connect_mode, [&](std::optional<int> x) { user.SetConnectMode(x); });

    // The three words of a list go together: where the user's profile has
    // none of them and the boxes show what the shared profile gives, the
    // list stays the shared profile's.
    auto store_words = [](std::array<std::optional<bool>, 3> own, std::array<std::optional<bool>, 3> sys,
                          std::array<int, 3> boxes, const std::array<std::function<void(bool)>, 3>& set) {
        bool inherited = true;
        for (size_t i = 0; i < 3; ++i)
            inherited = inherited && !own[i] && boxes[i] == int(sys[i].value_or(false));
        if (inherited) return;
        for (size_t i = 0; i < 3; ++i) set[i](boxes[i] != 0);
    };
    store_words({user.GetPreserve(), user.GetInitCheck(), user.GetUseSync()},
                {system.GetPreserve(), system.GetInitCheck(), system.GetUseSync()},
                {v.preserve, v.init_check, v.use_sync},
                {[&](bool b) { user.SetPreserve(b); }, [&](bool b) { user.SetInitCheck(b); },
                 [&](bool b) { user.SetUseSync(b); }});

    user.SetMail(v.inbox.find('/') == std::string::npos ? v.folder_dir + "/" + v.inbox : v.inbox);

    struct HostPair {
        std::optional<std::string> sys_host, sys_port;
        const std::string& host;
        const std::string& port;
        void (OUserSettings::*set_host)(const std::optional<std::string>&);
        void (OUserSettings::*set_port)(const std::optional<std::string>&);
    };
    const HostPair hosts[] = {
        {system.GetMailHost(), system.GetMailPort(), v.mail_host, v.mail_port, &OUserSettings::SetMailHost,
         &OUserSettings::SetMailPort},
        {system.GetAddressBookHost(), system.GetAddressBookPort(), v.address_book_host, v.address_book_port,
         &OUserSettings::SetAddressBookHost, &OUserSettings::SetAddressBookPort},
        {system.GetSmtpHost(), system.GetSmtpPort(), v.smtp_host, v.smtp_port, &OUserSettings::SetSmtpHost,
         &OUserSettings::SetSmtpPort},
        {system.GetOyncHost(), system.GetOyncPort(), v.opop_host, v.opop_port, &OUserSettings::SetOyncHost,
         &OUserSettings::SetOyncPort},
    };
    for (const HostPair& h : hosts) {
        const std::string host = lower(h.host), port = lower(h.port);
        const bool shared = lower(h.sys_host.value_or("")) == host && lower(h.sys_port.value_or("")) == port;
        // The port first: a host set after it joins the two.
        (user.*h.set_port)(shared ? std::nullopt : text(port));
        (user.*h.set_host)(shared ? std::nullopt : text(host));
    }

    user.SetMailQueue(v.folder_dir + "/" + v.outbox);
    {
        const std::string pc = lower(v.pc_host);
        const std::optional<std::string> sys = system.GetPcHostName();
        user.SetPcHostName(lower(sys.value_or("")) == pc ? std::nullopt : text(pc));
    }
    {
        const std::optional<int> sys = system.GetTimeZone();
        if (sys && *sys == v.time_zone)
            user.SetTimeZone(std::nullopt);
        else if (v.time_zone >= 0)
            store_own(user.GetTimeZone(), sys.value_or(kDefaultTimeZone), v.time_zone,
                      [&](std::optional<int> x) { user.SetTimeZone(x); });
    }

    {
        // SyncRealName is true where "realname" is not in the list (the
        // name is set here, index 1).
        const std::optional<bool> sys_source = system.GetSyncRealName();
        store_words({user.GetSyncRealName(), user.GetSyncConfig(), user.GetSyncPrefs()},
                    {sys_source.value_or(true), system.GetSyncConfig(), system.GetSyncPrefs()},
                    {v.realname_source == 0 ? 0 : 1, v.download_config, v.remote_prefs},
                    {[&](bool b) { user.SetSyncRealName(b); }, [&](bool b) { user.SetSyncConfig(b); },
                     [&](bool b) { user.SetSyncPrefs(b); }});
    }
    user.SetRealName(text(v.real_name));

    // The password goes to the password store when the settings are saved;
    // the profile only says that one is kept.
    if (v.remember_password == 1 && store_passwords_allowed()) {
        user.SetStorePassword(true);
        const OApp* app = gui_state().app;
        user.SetPassword(app && !app->password.empty() ? std::optional<std::string>(app->password)
                                                       : std::nullopt);
    } else {
        user.SetStorePassword(false);
        user.SetPassword(std::nullopt);
    }

    if (fonts_) {
        if (OFontSettings* f = user.GetFonts()) {
            f->Assign(*fonts_);
            f->ApplyToResources();
        }
    }
    system.ReleaseFonts();

    const SetupValues d;
    auto own_index = [&](std::optional<int> own, int dflt, int value, auto set) {
        if (value < 0) return;
        store_own(own, dflt, value, [&](std::optional<int> x) { (user.*set)(x); });
    };
    auto own_text = [&](std::optional<std::string> own, const char* dflt, const std::string& value, auto set) {
        store_own(own, std::string(dflt), value, [&](std::optional<std::string> x) { (user.*set)(text(*x)); });
    };
    own_index(user.GetDataBits(), d.data_bits, v.data_bits, &OUserSettings::SetDataBits);
    own_text(user.GetRedialDelaySeconds(), "5", v.redial_delay, &OUserSettings::SetRedialDelaySeconds);
    own_index(user.GetParity(), d.parity, v.parity, &OUserSettings::SetParity);
    own_text(user.GetPhoneNumber(), "", v.phone, &OUserSettings::SetPhoneNumber);
    own_index(user.GetPort(), d.port, v.port, &OUserSettings::SetPort);
    own_index(user.GetHandshaking(), d.handshaking, v.handshaking, &OUserSettings::SetHandshaking);
    own_text(user.GetDialRetries(), "10", v.redial_tries, &OUserSettings::SetDialRetries);
    own_index(user.GetBaud(), d.baud, v.baud, &OUserSettings::SetBaud);
    own_index(user.GetStopBits(), d.stop_bits, v.stop_bits, &OUserSettings::SetStopBits);
    own_index(user.GetTerminalEmulation(), d.terminal_emulation, v.terminal_emulation,
              &OUserSettings::SetTerminalEmulation);
    own_text(user.GetTimeoutSeconds(), "30", v.dial_timeout, &OUserSettings::SetTimeoutSeconds);
    own_index(user.GetModemBrand(), d.modem, v.modem, &OUserSettings::SetModemBrand);
    own_text(user.GetIOTimeoutSeconds(), "30", v.serial_timeout, &OUserSettings::SetIOTimeoutSeconds);
    own_index(user.GetLogScriptExchange(), 0, v.log_login, &OUserSettings::SetLogScriptExchange);
    own_text(user.GetScriptTimeoutSeconds(), "10", v.script_timeout, &OUserSettings::SetScriptTimeoutSeconds);
    own_text(user.GetHostPrompt(), "%", v.host_prompt, &OUserSettings::SetHostPrompt);
}

// --- the user's profile and directories -----------------------------------

std::string CParentDlg::FindUserIni(const std::string& user_name) {
    user_name_ = user_name;
    if (user_name.empty()) return {};
    if (std::optional<std::string> found = FindUserIniFile(user_name); found && exists(*found)) return *found;
    std::optional<std::string> base = SafeBaseName(user_name);
    if (!base) {
        stop_box(Wnd(), str_format(CATMSG(41759), user_name.c_str()));
        return {};
    }
    const std::string users = users_dir();
    std::string b = *base;
    for (int n = 1; is_dir(users + "/" + b) && n <= kMaxNumbered; ++n) b = numbered(*base, n);
    user_name_ = b;
    return users + "/" + b + "/" + b + ".ini";
}

void CParentDlg::ShowPageControl(int template_id, int control_id) {
    const int index = SetupPageIndex(template_id);
    if (index >= 0 && current_template_ != template_id) ShowPage(index);
    if (const NativeWnd w = Control(control_id)) native().set_focus(w);
}

std::string CParentDlg::CreateUserIni(const std::string& user_name) {
    user_name_ = user_name;
    if (user_name.empty()) return {};
    std::optional<std::string> base = SafeBaseName(user_name);
    if (!base) {
        stop_box(Wnd(), str_format(CATMSG(41759), user_name.c_str()));
        return {};
    }
    struct Dir {
        int control;
        std::string path;
    };
    auto trimmed = [](std::string p) {
        if (p.size() > 1 && p.back() == '/') p.pop_back();
        return p;
    };
    const Dir dirs[] = {{1070, trimmed(values_.home_dir)},
                        {1071, trimmed(values_.folder_dir)},
                        {1072, trimmed(values_.detach_dir)},
                        {1074, trimmed(values_.temp_dir)}};
    // A failure leaves the dialog on the field at fault, every edit kept.
    for (const Dir& d : dirs)
        if (!ValidatePath(d.path)) {
            ShowPageControl(IDD_SETUP_DIRECTORIES, d.control);
            return {};
        }
    for (const Dir& d : dirs)
        if (!MakeDirectories(d.path)) {
            ShowPageControl(IDD_SETUP_DIRECTORIES, d.control);
            return {};
        }
    const std::string& home = dirs[0].path;

    std::string path;
    // A profile that moves to another home takes its settings along: the
    // settings write only what changed into the file they are given.
    std::string previous;
    if (std::optional<std::string> found = FindUserIniFile(user_name); found && dir_part(*found) == home) {
        path = *found;
    } else {
        if (found && exists(*found)) previous = *found;
        std::string b = *base;
        path = home + "/" + b + ".ini";
        for (int n = 1; exists(path) && n <= kMaxNumbered; ++n) {
            b = numbered(*base, n);
            path = home + "/" + b + ".ini";
        }
        user_name_ = b;
    }
    // The profile is made here, readable by its user only, so that a file
    // that cannot be made is said while the dialog is still open.
    if (!exists(path) && !make_private_file(path, previous)) {
        stop_box(Wnd(), str_format(CATMSG(41760), path.c_str(), std::strerror(errno)));
        ShowPageControl(IDD_SETUP_DIRECTORIES, 1070);
        return {};
    }
    if (app_ini_write("Users", user_name, path) != 0) {
        stop_box(Wnd(), str_format(CATMSG(41761), path.c_str(), std::strerror(errno)));
        ShowPageControl(IDD_SETUP_DIRECTORIES, 1070);
        return {};
    }
    return path;
}

int CParentDlg::ValidatePath(const std::string& path) {
    const char* p = path.c_str();
    if (path.empty()) {
        stop_box(Wnd(), CATMSG(41741));
        return 0;
    }
    if (path.find("//") != std::string::npos) {
        stop_box(Wnd(), str_format(CATMSG(41742), p));
        return 0;
    }
    if (path.front() != '/') {
        stop_box(Wnd(), str_format(CATMSG(41743), p));
        return 0;
    }
    for (size_t at = 1; at < path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        if (end > at && !ValidPathName(std::string_view(path).substr(at, end - at))) {
            stop_box(Wnd(), str_format(CATMSG(41744), p));
            return 0;
        }
        at = end + 1;
    }
    return 1;
}

int CParentDlg::MakeDirectories(const std::string& path) {
    std::string all = path;
    if (all.empty() || all.back() != '/') all += '/';
    for (size_t slash = all.find('/', 1); slash != std::string::npos; slash = all.find('/', slash + 1)) {
        const std::string prefix = all.substr(0, slash);
        if (is_dir(prefix)) continue;
        if (::mkdir(prefix.c_str(), 0700) == 0 || (errno == EEXIST && is_dir(prefix))) continue;
        // Something that is no directory stands in the way.
        if (errno == EEXIST) errno = ENOTDIR;
        stop_box(Wnd(), str_format(CATMSG(41745), prefix.c_str(), std::strerror(errno)));
        return 0;
    }
    return 1;
}

int CParentDlg::ValidateAll() {
    (void)DoDataExchange(true);
    SetupValues& v = values_;
    struct Dir {
        int control;
        const std::string& path;
    };
    const Dir dirs[] = {{1070, v.home_dir}, {1071, v.folder_dir}, {1072, v.detach_dir}, {1074, v.temp_dir}};
    for (const Dir& d : dirs)
        if (!ValidatePath(d.path)) {
            ShowPageControl(IDD_SETUP_DIRECTORIES, d.control);
            return 0;
        }
    // The page and field first, then what is wrong with it.
    auto refuse = [&](int page, int control, const std::string& message) {
        ShowPageControl(page, control);
        stop_box(Wnd(), message);
        return 0;
    };
    if (v.inbox.empty()) return refuse(IDD_SETUP_INCOMING, 121, CATMSG(41746));
    if (v.inbox.size() > kInboxLimit) return refuse(IDD_SETUP_INCOMING, 121, CATMSG(41747));
    if (v.inbox.find('/') != std::string::npos) {
        if (!ValidatePath(v.inbox)) {
            ShowPageControl(IDD_SETUP_INCOMING, 121);
            return 0;
        }
    } else if (!ValidPathName(v.inbox)) {
        return refuse(IDD_SETUP_INCOMING, 121, str_format(CATMSG(41748), v.inbox.c_str()));
    }
    if (v.outbox.empty()) return refuse(IDD_SETUP_OUTGOING, 119, CATMSG(41749));
    if (!ValidPathName(v.outbox)) {
        const std::string shown =
            v.outbox.size() > kOutboxShown ? v.outbox.substr(0, kOutboxShown) + "..." : v.outbox;
        return refuse(IDD_SETUP_OUTGOING, 119, str_format(CATMSG(41748), shown.c_str()));
    }
    if (v.pc_host.empty()) return refuse(IDD_SETUP_OUTGOING, 110, CATMSG(41750));
    if (v.real_name.size() > kRealNameLimit) return refuse(IDD_SETUP_USERINFO, 108, CATMSG(41751));
    return 1;
}

// --- the pages' controls ---------------------------------------------------

void CParentDlg::ExchangeSettingsPage(DataExchange& dx) {
    SetupValues& v = values_;
    NativeSystem& ns = native();
    // A list's line: a selection of none keeps the value (a stored index
    // the list does not show is not lost by looking at the page).
    auto index = [&](int id, int& value) {
        int shown = value;
        dx.ListIndex(id, shown);
        if (!dx.Saving() || shown >= 0) value = shown;
    };
    switch (current_template_) {
    case IDD_SETUP_CONNECTION:
        dx.Radio(1195, v.connect_mode);
        break;
    case IDD_SETUP_DIRECTORIES:
        dx.Text(1070, v.home_dir, kDirLimit);
        dx.Text(1071, v.folder_dir, kDirLimit);
        dx.Text(1072, v.detach_dir, kDirLimit);
        dx.Text(1074, v.temp_dir, kDirLimit);
        break;
    case IDD_SETUP_INCOMING:
        dx.Text(106, v.mail_host);
        dx.Text(107, v.mail_port);
        dx.Text(121, v.inbox);
        dx.Check(116, v.preserve);
        dx.Check(117, v.init_check);
        dx.Check(1201, v.use_sync);
        break;
    case IDD_SETUP_OUTGOING:
        dx.Text(104, v.smtp_host);
        dx.Text(1082, v.smtp_port);
        dx.Text(109, v.address_book_host);
        dx.Text(115, v.address_book_port);
        dx.Text(110, v.pc_host);
        dx.Text(119, v.outbox);
        if (const NativeWnd zones = Control(120); zones && !dx.Saving() && ns.list_count(zones) == 0)
            ns.list_set_items(zones, SetupTimeZoneLines());
        index(120, v.time_zone);
        break;
    case IDD_SETUP_USERINFO:
        dx.Radio(101, v.realname_source);
        dx.Text(108, v.real_name);
        dx.Check(107, v.remember_password);
        break;
    case IDD_SETUP_OPOP:
        dx.Text(105, v.opop_host);
        dx.Text(106, v.opop_port);
        dx.Check(1002, v.download_config);
        dx.Check(108, v.remote_prefs);
        break;
    case IDD_SETUP_FONTS:
        if (!dx.Saving()) {
            if (const NativeWnd list = Control(104); list && fonts_) fonts_->ApplyToControls(list);
            index(104, v.font_selection);
            OnSelchangeFontList();
        } else {
            index(104, v.font_selection);
        }
        break;
    case IDD_SETUP_MODEM:
        index(1056, v.modem);
        index(1059, v.terminal_emulation);
        index(1050, v.port);
        index(1051, v.baud);
        index(1052, v.parity);
        index(1053, v.data_bits);
        index(1054, v.stop_bits);
        index(1055, v.handshaking);
        dx.Text(1057, v.phone);
        dx.Text(1060, v.dial_timeout);
        dx.Text(1063, v.redial_tries);
        dx.Text(1061, v.redial_delay);
        dx.Text(1062, v.serial_timeout);
        break;
    default:
        break;
    }
}

void CParentDlg::FillSettingsPage() {
    NativeSystem& ns = native();
    if (current_template_ == IDD_SETUP_MODEM) {
        const NativeWnd modems = Control(1056);
        if (!modems || !modem_list_) return;
        std::rewind(modem_list_);
        std::string text;
        char chunk[4096];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, modem_list_)) > 0;) text.append(chunk, got);
        for (const std::string& name : ModemListNames(text)) ns.list_insert(modems, ns.list_count(modems), name);
        if (values_.modem >= 0 && values_.modem < ns.list_count(modems)) ns.list_set_current(modems, values_.modem);
    } else if (current_template_ == IDD_SETUP_USERINFO && !store_passwords_allowed()) {
        for (int id : {107, 109})
            if (const NativeWnd w = Control(id)) ns.show(w, SHOW_HIDE);
    }
}

void CParentDlg::OpenModemList() {
    if (modem_list_) return;
    modem_list_ = std::fopen(modem_list_path().c_str(), "re");
    if (!modem_list_) stop_box(Wnd(), CATMSG(41758));
}

void CParentDlg::OnSelchangeFontList() {
    NativeSystem& ns = native();
    const NativeWnd list = Control(104);
    if (!list || !fonts_) return;
    const int sel = ns.list_current(list);
    if (sel < 0) return;
    values_.font_selection = sel;
    const std::optional<std::string> description = fonts_->GetByLabel(ns.list_text(list, sel));
    if (const NativeWnd name = Control(105))
        ns.set_text(name, description ? str_format(CATMSG(41752), description->c_str()) : CATMSG(41753));
    if (!description || description->empty()) return;
    if (const NativeWnd sample = Control(103)) {
        ns.set_font(sample, ParseFontDescription(*description));
        ns.set_text(sample, CATMSG(41754));
    }
}

void CParentDlg::OnChooseFont() {
    NativeSystem& ns = native();
    const NativeWnd list = Control(104);
    const int sel = list && fonts_ ? ns.list_current(list) : -1;
    if (sel < 0) {
        (void)ns.message_box(Wnd(), CATMSG(41756), CATMSG(41757), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::string label = ns.list_text(list, sel);
    const std::optional<std::string> description = fonts_->GetByLabel(label);
    const NativeFont shown = description ? ParseFontDescription(*description) : NativeFont{};
    // Cancel leaves the setting as it was.
    const std::optional<NativeFont> chosen = ns.font_dialog(Wnd(), shown);
    if (!chosen || !description) return;
    (void)fonts_->SetByLabel(label, font_description_format(*chosen));
    OnSelchangeFontList();
}

void CParentDlg::OnSelchangeModem() {
    if (const NativeWnd modems = Control(1056)) {
        const int sel = native().list_current(modems);
        if (sel >= 0) values_.modem = sel;
    }
}
