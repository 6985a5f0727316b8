/*
 * Runs the modal login that precedes the engine and fills gui_state(), the application object,
 * pop_state() and the process environment for the session. Connect and Offline both go through
 * StartAttempt, which calls CheckedUser and that in turn SaveState, so a name is taken over and
 * judged before its profile is touched. Then user_ini_path and USER are set, in that order, before
 * LoadEnvironment runs. A refusal leaves the dialog open with the focus on the field at fault;
 * only EndDialog lets RunLoginDialog return. An unknown user is passed to OnSetup, which may ask
 * for a profile through OUserIniDlg.
 */
#include "wingui/frames/logindlg.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "custom/custom_install.h"
#include "custom/pop_client.h"
#include "custom/serial_link.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/strfmt.h"
#include "platform/profile/profile.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/ovapp.h"
#include "wingui/frames/profhelp.h"
#include "wingui/frames/pwstore.h"
#include "wingui/frames/timezone.h"
#include "wingui/frames/usersett.h"
#include "wingui/items/dib.h"
#include "wingui/items/images.h"
#include "wingui/items/msgdlg.h"

namespace {

constexpr char error_caption[] = "Orvex 4.0 - Error";
constexpr char warning_caption[] = "Orvex 4.0 - Warning";
constexpr char setup_caption[] = "Orvex 4.0";

// Only a regular file counts: a directory or an empty path answers false, while a symbolic link is
// followed to what it names.
bool file_exists(const std::string& path) {
    struct stat sb {};
    return !path.empty() && stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

// The profile of a user [Users] names, when that file is there.
std::optional<std::string> existing_profile(std::string_view user) {
    std::optional<std::string> p = FindUserIniFile(user);
    // An entry whose file is gone counts as no entry, so such a user is treated as unknown and led
    // to the setup.
    if (!p || !file_exists(*p)) return std::nullopt;
    return p;
}

// STOREPW of [Setup] in "orvex.ini": stored passwords may be offered.
bool stored_passwords_allowed() {
    std::optional<std::string> v = app_ini_read("Setup", "STOREPW");
    // A missing or empty STOREPW means no; any value other than "no", "false" or "0" means yes.
    if (!v || v->empty()) return false;
    return !ci_equal(*v, "no") && !ci_equal(*v, "false") && !ci_equal(*v, "0");
}

// The login picture: "LoginBitmap" of [General] (logbr1.bmp when not
// named), else the program's own picture, either fitted to `size`.  The
// named file is stretched over the frame; the program's own is centred
// unscaled.  An empty vector when there is none.
std::vector<std::uint32_t> picture_pixels(NativeSize size) {
    if (size.cx <= 0 || size.cy <= 0) return {};
    const std::string named = app_ini_read("General", "LoginBitmap").value_or("logbr1.bmp");
    if (file_exists(named)) {
        std::optional<Dib> dib = LoadDIBFile(named);
        // A named picture that exists but cannot be loaded leaves the frame empty; the program's
        // own picture stands in only when the named file is not there.
        if (!dib) return {};
        return DIBStretchPixels(*dib, {0, 0, DIBWidth(*dib), DIBHeight(*dib)}, size);
    }
    // Before the engine starts its library directory is not known yet.
    std::optional<std::string> lib = search_library_dir("");
    // Once the engine knows its library directory, that one wins over the one searched for.
    if (!init_state().library_dir.empty()) lib = init_state().library_dir;
    if (!lib) return {};
    std::optional<Dib> dib = LoadDIBFile(*lib + "/opic1.bmp");
    if (!dib) return {};
    // The part of the picture under the frame when their centres meet.
    const int w = DIBWidth(*dib), h = DIBHeight(*dib);
    // The frame's corner in picture coordinates, negative where the picture is the smaller. A
    // picture 200 wide in a frame of 300 gives left = -50, so columns 0 to 200 are taken and land
    // at dx = 50; one 400 wide gives left = 50, columns 50 to 350 and dx = 0.
    const int left = (w - size.cx) / 2, top = (h - size.cy) / 2;
    // Opaque light grey, which remains as the border wherever the picture does not reach.
    std::vector<std::uint32_t> out(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy), 0xFFC0C0C0);
    const NativeRect src{std::max(0, left), std::max(0, top), std::min(w, left + size.cx),
                         std::min(h, top + size.cy)};
    if (src.width() <= 0 || src.height() <= 0) return out;
    // Source and target sizes are equal, so this only cuts the part out and scales nothing.
    const std::vector<std::uint32_t> part = DIBStretchPixels(*dib, src, {src.width(), src.height()});
    const int dx = src.left - left, dy = src.top - top;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            out[static_cast<size_t>(y + dy) * static_cast<size_t>(size.cx) + static_cast<size_t>(x + dx)] =
                part[static_cast<size_t>(y) * static_cast<size_t>(src.width()) + static_cast<size_t>(x)];
    return out;
}

// A wait cursor for as long as the object lives.
class WaitCursor {
public:
    WaitCursor() { gui_wait_cursor(true); }
    ~WaitCursor() { gui_wait_cursor(false); }
    // A copy would switch the wait cursor off a second time when it dies, so copying is barred.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

OLoginDlg::OLoginDlg(OApp& app, bool uucp, bool pop) : ODialog(IDD_LOGIN, 0), app_(app), uucp_(uucp), pop_(pop) {}

// The dialog owns both images; they stay alive until here because the window and the picture frame
// show them.
OLoginDlg::~OLoginDlg() {
    NativeSystem& ns = native();
    if (icon_) ns.free_image(icon_);
    if (picture_) ns.free_image(picture_);
}

// Answers false on every path because each has set the focus itself; OUserIniDlg, which sets none,
// answers true.
bool OLoginDlg::OnInitDialog() {
    NativeSystem& ns = native();
    GuiState& gs = gui_state();
    if (IsUserSetupDisabled()) ns.show(Control(IDC_LOGIN_SETUP), SHOW_HIDE);
    icon_ = LoadNamedImage("orvex_logo");
    if (icon_) ns.set_image(Wnd(), icon_);
    // The password can be typed only where POP is used without UUCP, the same case in which
    // OnConnect asks the server.
    if (uucp_ || !pop_) {
        ns.enable(Control(IDC_LOGIN_PASSWORD), false);
        ns.enable(Control(IDC_LOGIN_PASSWORD_LABEL), false);
    }
    ShowPicture();
    const NativeWnd user_field = Control(IDC_LOGIN_USER);
    if (uucp_) {
        ns.set_text(Control(IDC_LOGIN_CONNECT), "UUCP");
        ns.set_focus(user_field);
        return false;
    }
    std::string name = gs.user_name;
    if (name.empty())
        if (const char* u = std::getenv("USER")) name = u;
    // The name may come from the environment, so an unusable one is not even shown; the field
    // stays empty for the user to fill.
    if (name.empty() || UserNameRefusal(name)) {
        ns.set_focus(user_field);
        return false;
    }
    // The field must be filled before SaveState, which reads the name from there and may put the
    // stored password beside it.
    ns.set_text(user_field, name);
    (void)setenv("USER", name.c_str(), 1);
    (void)SaveState();
    if (existing_profile(name)) (void)LoadEnvironment(Wnd());
    // The UUCP case has returned above, so pop_ alone tells whether the password field is enabled
    // and can take the focus.
    const NativeWnd target = pop_ ? Control(IDC_LOGIN_PASSWORD) : user_field;
    ns.set_focus(target);
    ns.select_text(target, 0, -1);
    return false;
}

void OLoginDlg::ShowPicture() {
    NativeSystem& ns = native();
    const NativeWnd frame = Control(IDC_LOGIN_PICTURE);
    if (frame == 0) return;
    const NativeRect r = ns.geometry(frame);
    const std::vector<std::uint32_t> pixels = picture_pixels({r.width(), r.height()});
    if (pixels.empty()) return;
    // Called once, from OnInitDialog; a further call would have to free the old picture_ first,
    // since the destructor frees only the last one.
    picture_ = ns.image_from_argb(pixels.data(), r.width(), r.height());
    if (picture_) ns.set_image(frame, picture_);
}

bool OLoginDlg::OnControl(int id, int code) {
    if (code != NC_CLICKED) return false;
    switch (id) {
    case IDC_LOGIN_CONNECT: OnConnect(); return true;
    case IDC_LOGIN_OFFLINE: OnOffline(); return true;
    case IDC_LOGIN_SETUP: OnSetup(); return true;
    case IDC_LOGIN_HELP:
        (void)SaveState();
        (void)gui_show_help("Logging in", 2);
        return true;
    case IDC_LOGIN_EXIT: OnCancel(); return true;
    default: return false;
    }
}

void OLoginDlg::OnCancel() {
    EndDialog(LOGIN_EXIT);
}

// Shows the message first and moves the focus afterwards, so the user returns to the field with
// its text selected. It never ends the dialog; the callers simply return.
void OLoginDlg::Refuse(int field, const std::string& message, const char* caption) {
    NativeSystem& ns = native();
    (void)ShowMessageDialog(Wnd(), message, caption);
    const NativeWnd w = Control(field);
    if (w == 0) return;
    ns.set_focus(w);
    ns.select_text(w, 0, -1);
}

std::string OLoginDlg::SaveState() {
    NativeSystem& ns = native();
    std::string user = ns.text(Control(IDC_LOGIN_USER));
    if (user.empty()) {
        // A password left in the field would belong to no user, so it goes with the name.
        ns.set_text(Control(IDC_LOGIN_PASSWORD), "");
        return user;
    }
    // The name is handed back even when it is too long or unusable, so that CheckedUser can pick
    // the message, but it does not reach gui_state() or a profile lookup.
    if (user.size() > kLoginFieldMax || UserNameRefusal(user)) return user;
    gui_state().user_name = user;
    std::optional<std::string> profile = existing_profile(user);
    if (!profile) return user;
    const std::string& p = *profile;
    // Written only when the key is missing; a value the user has set stays.
    if (!profile_read(p, "General", "SAVESTATE")) (void)profile_write(p, "General", "SAVESTATE", "yes");
    // The profile's time zone comes first, then the one in the shared settings; when both are
    // empty, apply_time_zone gets an empty string.
    std::string tz = profile_read(p, "Environment", "TZ").value_or("");
    if (tz.empty()) tz = app_ini_read("Environment", "TZ").value_or("");
    apply_time_zone(tz);
    // PASSWD in the profile is only the mark that a password is kept; the secret itself comes from
    // the password store, which is not asked without the mark.
    if (profile_read(p, "Environment", "PASSWD").value_or("").empty()) return user;
    if (!stored_passwords_allowed()) {
        // Where the installation does not let passwords be kept, one kept
        // before goes, the mark and the secret alike.
        (void)profile_write(p, "Environment", "PASSWD", std::nullopt);
        pw_clear(p, "PASSWD");
        return user;
    }
    // The password typed wins over the stored one.
    const NativeWnd field = Control(IDC_LOGIN_PASSWORD);
    if (!ns.text(field).empty() || pw_profile_refusal(p)) return user;
    if (std::optional<std::string> stored = pw_lookup(p, "PASSWD")) ns.set_text(field, *stored);
    return user;
}

// `setup` changes only the message for an empty name. SaveState runs first and applies the same
// two tests, so a name refused here has changed nothing.
std::string OLoginDlg::CheckedUser(bool setup) {
    std::string user = SaveState();
    if (user.empty()) {
        if (setup)
            Refuse(IDC_LOGIN_USER, CATMSG(40116), setup_caption);
        else
            Refuse(IDC_LOGIN_USER, CATMSG(40110), error_caption);
        return {};
    }
    // The limit counts bytes, not characters: 80 pass, 81 are refused.
    if (user.size() > kLoginFieldMax) {
        Refuse(IDC_LOGIN_USER, str_format(CATMSG(41699), static_cast<unsigned long>(kLoginFieldMax)),
               error_caption);
        return {};
    }
    if (std::optional<std::string> why = UserNameRefusal(user)) {
        Refuse(IDC_LOGIN_USER, *why, error_caption);
        return {};
    }
    return user;
}

std::optional<OLoginDlg::Attempt> OLoginDlg::StartAttempt() {
    const std::string user = CheckedUser(false);
    if (user.empty()) return std::nullopt;
    std::optional<std::string> profile = existing_profile(user);
    // Even after a setup that made a profile the attempt ends here; the user presses Connect or
    // Offline again, and the new entry is then found.
    if (!profile) {
        if (IsUserSetupDisabled())
            Refuse(IDC_LOGIN_USER, CATMSG(40111), error_caption);
        else
            OnSetup();
        return std::nullopt;
    }
    std::string typed = native().text(Control(IDC_LOGIN_PASSWORD));
    if (typed.size() > kLoginFieldMax) {
        Refuse(IDC_LOGIN_PASSWORD, str_format(CATMSG(41699), static_cast<unsigned long>(kLoginFieldMax)),
               error_caption);
        return std::nullopt;
    }
    return Attempt{user, *profile, std::move(typed)};
}

void OLoginDlg::OnConnect() {
    GuiState& gs = gui_state();
    std::optional<Attempt> attempt = StartAttempt();
    if (!attempt) return;
    const std::string& user = attempt->user;
    const std::string& profile = attempt->profile;
    const std::string& typed = attempt->typed;
    gs.user_ini_path = profile;
    // Written back when the attempt ends, whatever its end.
    OUserSettings settings(profile);
    settings.SetUser(user);
    // Connect takes the serial line for mode 1 alone, while OnOffline takes it for every mode but
    // 0.
    app_.serial_mode = settings.GetConnectMode() == 1;
    // A network session must not leave a line from an earlier attempt connected.
    if (!app_.serial_mode && serial_carrier()) serial_hangup();
    std::string password = typed;
    // The typed password wins; the stored one serves only if the user chose to have it kept. With
    // UUCP or without POP an empty password is accepted, as no server checks it.
    if (password.empty() && !uucp_ && pop_) {
        if (settings.GetStorePassword().value_or(false)) password = settings.GetPassword().value_or("");
        if (password.empty()) {
            Refuse(IDC_LOGIN_PASSWORD, CATMSG(40112), error_caption);
            return;
        }
    }
    (void)setenv("USER", user.c_str(), 1);
    if (!LoadEnvironment(Wnd())) {
        Refuse(IDC_LOGIN_USER, CATMSG(40111), error_caption);
        return;
    }
    app_.password = password;
    // What the engine's logins use, and what a refused PASS clears.
    pop_state().pop_password = password;
    // No server can judge the password here, so a typed one is stored at once and the dialog ends.
    if (uucp_ || !pop_) {
        if (!typed.empty()) settings.SetPassword(typed);
        EndDialog(LOGIN_CONNECT);
        return;
    }
    MailResult checked;
    {
        // The block ends the wait cursor before any message box opens.
        WaitCursor wait;
        // Dials only when the line is not already up. A failed dial returns before
        // attempts_.Check, so it costs no try.
        if (app_.serial_mode && !serial_carrier() && serial_dial_login() == -1) return;
        checked = pop_test_login(user, password);
    }
    // Check answers 1 for success, which is the value of LOGIN_CONNECT.
    if (attempts_.Check(checked.ok()) == LOGIN_CONNECT) {
        // Only a password the server took is worth remembering.
        if (!typed.empty()) settings.SetPassword(typed);
        EndDialog(LOGIN_CONNECT);
        return;
    }
    // Both signs are needed: the code alone may mean the server refused something else, while an
    // emptied pop_password shows that it was the password. This is why pop_password is set before
    // the check.
    const bool refused = checked.code() == MailCode::refused && pop_state().pop_password.empty();
    // The line is dropped before the report, so it does not stay connected while a message box
    // waits for an answer.
    if (app_.serial_mode) {
        WaitCursor wait;
        serial_hangup();
    }
    ReportCheckFailed(checked.text(), refused);
}

void OLoginDlg::ReportCheckFailed(const std::string& why, bool password_refused) {
    if (password_refused)
        Refuse(IDC_LOGIN_PASSWORD, CATMSG(40117), warning_caption);
    else
        Refuse(IDC_LOGIN_PASSWORD, str_format(CATMSG(40118), why.c_str()), error_caption);
    // The fifth failure takes the count from 1 to 0 and adds this second box. The count stays at
    // 0, so each later failure shows it too, yet the dialog stays open and a correct password
    // still connects.
    if (attempts_.TriesLeft() == 0)
        Refuse(IDC_LOGIN_PASSWORD,
               str_format(CATMSG(40120), LoginAttempts::kTries), error_caption);
}

void OLoginDlg::OnOffline() {
    GuiState& gs = gui_state();
    std::optional<Attempt> attempt = StartAttempt();
    if (!attempt) return;
    const std::string& user = attempt->user;
    const std::string& profile = attempt->profile;
    const std::string& typed = attempt->typed;
    gs.user_ini_path = profile;
    {
        // Lives in a block of its own so that the profile is written back before LoadEnvironment
        // runs.
        OUserSettings settings(profile);
        settings.SetUser(user);
        // Offline, only the network's own mode is not the serial line.
        app_.serial_mode = settings.GetConnectMode() != 0;
        if (!app_.serial_mode && serial_carrier()) serial_hangup();
        // No server is asked offline, so a typed password is stored unchecked; the stored one is
        // used only when the field is empty.
        if (!typed.empty()) {
            app_.password = typed;
            settings.SetPassword(typed);
        } else if (settings.GetStorePassword().value_or(false)) {
            app_.password = settings.GetPassword().value_or("");
        }
        pop_state().pop_password = app_.password;
    }
    (void)setenv("USER", user.c_str(), 1);
    if (LoadEnvironment(Wnd())) {
        EndDialog(LOGIN_OFFLINE);
        return;
    }
    Refuse(IDC_LOGIN_USER, CATMSG(40111), error_caption);
}

// Reached from the Setup button and from StartAttempt for an unknown user. It never ends the
// login, which goes on once the setup closes.
void OLoginDlg::OnSetup() {
    GuiState& gs = gui_state();
    NativeSystem& ns = native();
    const std::string user = CheckedUser(true);
    if (user.empty()) return;
    app_.password = ns.text(Control(IDC_LOGIN_PASSWORD));
    // Stricter than CheckedUser, since a profile may be made under this name: "anna.b" passes
    // there but is refused here for its dot.
    if (!SetupUserNameValid(user)) {
        Refuse(IDC_LOGIN_USER, str_format(CATMSG(40114), user.c_str()), error_caption);
        return;
    }
    gs.user_name = user;
    if (std::optional<std::string> profile = existing_profile(user)) {
        gs.user_ini_path = *profile;
    } else {
        OUserIniDlg ask(Wnd(), user);
        const int answer = ask.DoModal();
        if (answer == IDC_USER_INI_BROWSE) {
            // The chosen file is entered under [Users], where existing_profile finds it on the
            // next attempt. user_ini_path is set only once that write has succeeded.
            if (app_ini_write("Users", user, ask.Chosen()) != 0) {
                Refuse(IDC_LOGIN_USER, str_format(CATMSG(40123), ask.Chosen().c_str(), user.c_str()),
                       error_caption);
                return;
            }
            gs.user_ini_path = ask.Chosen();
        } else if (answer == IDC_USER_INI_NEW) {
            // The setup dialog makes the profile of a user who has none.
            gs.user_ini_path.clear();
        } else {
            // The question was cancelled: back to the name, with no setup run and no profile set.
            ns.set_focus(Control(IDC_LOGIN_USER));
            return;
        }
    }
    // The setup dialog is a hook that may not be installed; 3 then stands in for its result and
    // shows the same message as a setup that answers 3.
    const int done = gs.dialogs.setup ? gs.dialogs.setup(Wnd()) : 3;
    if (done == 3) (void)ShowMessageDialog(Wnd(), CATMSG(40122), error_caption);
}

OUserIniDlg::OUserIniDlg(NativeWnd owner, std::string user) : ODialog(IDD_USER_INI, owner), user_(std::move(user)) {}

bool OUserIniDlg::OnInitDialog() {
    NativeSystem& ns = native();
    ns.set_text(Wnd(), "Orvex User - " + user_);
    ns.set_text(Control(IDC_USER_INI_NAME), user_);
    return true;
}

bool OUserIniDlg::OnControl(int id, int code) {
    if (code != NC_CLICKED) return false;
    switch (id) {
    case IDC_USER_INI_NEW: EndDialog(IDC_USER_INI_NEW); return true;
    case IDC_USER_INI_BROWSE: {
        NativeFileQuery query;
        query.title = "Orvex User - " + user_;
        // The file dialog starts in USERSDIR, else in "users" below OVROOT, else with no directory
        // given.
        std::string start = app_ini_read("Setup", "USERSDIR").value_or("");
        if (start.empty())
            if (std::optional<std::string> root = app_ini_read("Environment", "OVROOT"); root && !root->empty())
                start = AppendPathComponent(*root, "users");
        query.start = start;
        query.filters = {{"Ini Files(*.INI)", {"*.ini", "*.INI"}}};
        const std::vector<std::string> chosen = native().file_dialog(Wnd(), query);
        // A cancelled file dialog or a choice that is no regular file leaves the question open for
        // another try.
        if (chosen.size() != 1 || !file_exists(chosen[0])) return true;
        // Kept before the dialog ends, because OnSetup reads Chosen() after DoModal returns.
        chosen_ = chosen[0];
        EndDialog(IDC_USER_INI_BROWSE);
        return true;
    }
    case IDC_USER_INI_HELP: (void)gui_show_help("Logging in for the first time", 2); return true;
    case ID_CANCEL: OnCancel(); return true;
    default: return false;
    }
}

int RunLoginDialog(OApp& app) {
    OLoginDlg dialog(app, using_uucp(), using_pop());
    const int result = dialog.DoModal();
    // Any other result, however the dialog came to close, counts as Exit, so the caller sees just
    // three values.
    if (result == LOGIN_CONNECT || result == LOGIN_OFFLINE) return result;
    return LOGIN_EXIT;
}
