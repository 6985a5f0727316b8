#include "wingui/frames/ovapp.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <list>
#include <string_view>

#include "custom/opop_client.h"
#include "general/callback.h"
#include "msgs/folder/folder_state.h"
#include "msgs/mime/mail_result.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "platform/profile/profile.h"
#include "platform/qt/native.h"
#include "shell/engine_main.h"
#include "shell/exit.h"
#include "shell/front_end.h"
#include "shell/functions.h"
#include "shell/init.h"
#include "shell/option_list.h"
#include "shell/refresh.h"
#include "shell/var_assign.h"
#include "shell/var_effects.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/guiapi.h"
#include "wingui/frames/guitimer.h"
#include "wingui/frames/login.h"
#include "wingui/frames/logindlg.h"
#include "wingui/frames/mainfrm.h"
#include "wingui/frames/profhelp.h"
#include "wingui/frames/usersett.h"
#include "wingui/items/bitmap.h"
#include "wingui/items/bubble.h"
#include "wingui/items/btnviews.h"

namespace {

// POP_OPTIONS of the environment holds the word (whole words, any case).
bool pop_option(std::string_view word) {
    const char* opts = std::getenv("POP_OPTIONS");
    return opts && word_in_list(word, opts, " \t,");
}

// The catalogue before the engine reads it: the login's messages need
// their texts.  Without it nothing can be said in words of the catalogue,
// so the box says which file is missing in plain words.
bool load_catalogue() {
    std::optional<std::string> lib = search_library_dir("");
    std::string error = "no library directory (give one in OVLIB)";
    if (lib && catalog_load(*lib + "/" + catalog_file_name, error)) {
        // The login's windows show the library's pictures before the
        // engine has looked for the directory itself (it finds the same).
        if (init_state().library_dir.empty()) init_state().library_dir = *lib;
        return true;
    }
    (void)native().message_box(0, "Unable to load the message catalogue " +
                                      std::string(catalog_file_name) + ": " + error,
                               "Orvex 4.0 - Critical Error", MB_OK | MB_ICONSTOP);
    return false;
}

int connected_changed(void* data, callback_event* event) {
    (void)data;
    OApp::GoOnline(event->event == 1);
    return 0;
}

// AppExitHook: whatever ends the program (quit, a fatal error, a signal),
// the session's files are put right once the engine's exit hooks ran.  The
// windows go later, after the event loop: the hook runs inside the command
// that asked for the end, in the very frame that would be deleted.
void app_exit_hook() {
    if (OApp* app = gui_state().app) app->ExitData();
}

// Keeps a window's placement under `key` of the state file, when state
// saving is on.
void save_placement(NativeWnd w, std::string_view key) {
    if (!w || !native().exists(w)) return;
    std::optional<std::string> file = GetStateFile();
    if (!file) return;
    WindowPlacement p;
    p.show = native().is_minimized(w) ? SHOW_MINIMIZED
             : native().is_maximized(w) ? SHOW_MAXIMIZED
                                        : SHOW_NORMAL;
    const NativeRect r = native().geometry(w);
    p.left = r.left, p.top = r.top, p.right = r.right, p.bottom = r.bottom;
    (void)WriteWindowPlacement(*file, key, p);
}

void set_connected(bool on) {
    if (on)
        (void)set_var("connected", "=", "1");
    else
        (void)unset_var(OptionListId::set_options, "connected");
}

}  // namespace

OApp::OApp(strvec args) : args_(std::move(args)) {
    gui_state().app = this;
}

OApp::~OApp() {
    (void)ExitInstance();
    if (gui_state().app == this) gui_state().app = nullptr;
}

bool OApp::InitInstance() {
    GuiState& gs = gui_state();
    started_ = true;
    start_offline = use_uucp = serial_mode = false;
    use_pop = true;
    gs.auto_login = false;
    gs.user_ini_path.clear();
    gs.user_name.clear();
    password.clear();
    gs.busy_count = 0;
    gs.exiting = false;
    show_splash = false;
    if (!load_catalogue()) return false;
    exit_add_cleanup(app_exit_hook);

    (void)ForEachProfileEntry(ProfileFile::app, "Environment", PutEnvironmentEntry);
    (void)LoadResourceData(ProfileFile::app);

    // Login: unattended, else through the login dialog, which starts from
    // the last user's name.
    if (!ReadAutoLogin(*this)) {
        gs.auto_login = false;
        gs.user_name = app_ini_read("General", "LastUser").value_or("");
        const int answer = RunLoginDialog(*this);
        if (answer == LOGIN_EXIT) {
            // Nothing was started: there is nothing to write back, and
            // the end the user chose is no failure.
            gs.user_ini_path.clear();
            gs.api.exit_status = 0;
            return false;
        }
        start_offline = answer == LOGIN_OFFLINE;
        use_uucp = using_uucp();
        use_pop = using_pop();
    }
    if (!gs.user_name.empty()) (void)app_ini_write("General", "LastUser", gs.user_name);
    ShowStartupPicture();
    (void)LoadResourceData(ProfileFile::user);

    // What connected is while the engine starts: its variable reader falls
    // back to the environment, so the start-up mail check sees the session
    // as it will be.
    if (start_offline)
        (void)unsetenv("CONNECTED");
    else
        (void)setenv("CONNECTED", "1", 1);

    settings = std::make_unique<OUserSettings>(gs.user_ini_path);
    if (const OFontSettings* fonts = settings->GetFonts()) fonts->ApplyToResources();

    MainFrameInstall();
    // The panels hear of every button and menu change the scripts make.
    InstallButtonHooks();
    guiapi_set_before_exit([this] { SavePlacements(); });
    StartupSeams& seams = startup_seams();
    seams.windowed = true;
    // The first folder is opened by the start itself, not by a command of a
    // frame: the frames are told to follow it.
    seams.update_folder = [] {
        frame_db().AddUpdate(UB_TITLES | UB_FOLDER | UB_FOLDER_LIST, &current_folder());
        frame_db().UpdateAll(0);
    };
    try {
        (void)engine_main(strvec{"orvex"});
    } catch (const ov_exit_unwind&) {
        // The start ended the program (a fatal error, quit in a start-up
        // file): its exit processing ran, gui_exit_status says how.
        return false;
    }

    if (using_pop())
        (void)set_var("use_pop", "=", "1");
    else
        (void)unset_var(OptionListId::set_options, "use_pop");
    (void)unsetenv("CONNECTED");
    // Before the callback exists: the first state is no change of state.
    set_connected(!start_offline);
    if (!callback_added_) {
        (void)add_callback("connected", CB_VARIABLE, connected_changed, nullptr);
        callback_added_ = true;
    }
    // The login verified (the start-up fetch may have done it), and with it
    // what oync_options asks to bring down from the O-POP host.
    if (get_var("connected") && !using_uucp() && using_pop()) (void)pop_ensure_login();

    // The frames that follow the database's folder show the one the start
    // opened.
    frame_db().AddUpdate(0, &current_folder());
    frame_db().UpdateAll(UB_SELECTION | UB_TITLES | UB_FOLDER_LIST);

    OFrame* main = gs.main_frame;
    if (!start_offline && !using_uucp()) {
        if (get_var("use_pop") && pop_option("init_check") && main) (void)main->ExecCommand("await", 0);
        gui_periodic_set(static_cast<std::uint64_t>(std::max(var_words().timeout, 1)), gui_periodic_check);
    }
    if (main && find_function("ov_check_queue")) (void)main->ExecCommand("ov_check_queue", 0);
    UpdateMainTitle();
    return true;
}

void OApp::ShowStartupPicture() {
    show_splash = GetPrivateProfileBool("General", "ShowSplashBmp", false, "orvex.ini");
    if (!show_splash) return;
    // Our own picture lies in the library directory where no root names
    // another place for it.
    const char* root = std::getenv("OVROOT");
    std::optional<std::string> dir = root && *root ? std::optional<std::string>(root) : search_library_dir("");
    std::string path = dir ? *dir + "/opic1.bmp" : std::string();
    if (std::optional<std::string> named = app_ini_read("General", "SplashBmp"); named && !named->empty())
        path = *named;
    std::uint32_t ms = 4000;
    if (std::optional<std::string> t = app_ini_read("General", "SplashTime")) {
        std::uint32_t n = 0;
        const auto [end, error] = std::from_chars(t->data(), t->data() + t->size(), n);
        if (error == std::errc()) ms = n;
    }
    splash = std::make_unique<OSplashWindow>();
    if (path.empty() || !splash->Create(path, GetPrivateProfileBool("General", "SplashTop", false, "orvex.ini"))) {
        splash.reset();
        show_splash = false;
        return;
    }
    splash->Show(ms);
}

void OApp::ExitData() {
    if (!started_ || data_done_) return;
    data_done_ = true;
    // The settings' destructor writes them back when they changed.
    settings.reset();
    const std::string& profile = gui_state().user_ini_path;
    if (!profile.empty()) (void)RemoveConnectState(profile);
}

int OApp::ExitInstance() {
    ExitData();
    if (!started_ || exit_done_) return 0;
    exit_done_ = true;
    GuiState& gs = gui_state();
    if (!gs.api.exit_status) SavePlacements();
    gs.exiting = true;
    splash.reset();
    guitimer_stop_all();
    gs.active_frame = nullptr;
    // What waits for the next refresh pass (the deletion of frames closed
    // since the last one) is done now: there is no next pass.
    try {
        run_deferred();
    } catch (...) {
        // Ending already.
    }
    frame_db().CloseAll();
    // Frames the database no longer lists (a compose window kept idle for
    // the next letter) go too: while exiting a frame is deleted at once.
    const std::list<OFrame*> live = gs.frames;
    for (OFrame* f : live)
        if (f != gs.main_frame && !OFrame::IsDeleted(f)) f->Destroy();
    gs.main_frame = nullptr;
    DestroyMainMdiWindow();
    // The toolbars' shared bubble has a window of its own: it goes while
    // the window system is there, not with the engine record at the end.
    bubble_state().bubble.reset();
    return 0;
}

void OApp::SavePlacements() {
    GuiState& gs = gui_state();
    if (gs.main_frame && gs.main_frame->window) save_placement(gs.main_frame->window->wnd, "MainFramePos");
    if (gs.main_window) save_placement(gs.main_window->wnd, "MDIFramePos");
}

void OApp::GoOnline(bool online) {
    GuiState& gs = gui_state();
    gs.connected_seen = true;
    gs.connected_state = online;
    OApp* app = gs.app;
    if (app && !opop_prefs_fetched() && online && using_pop() && !using_uucp()) {
        if (!pop_ensure_login()) {
            set_connected(false);
            UpdateMainTitle();
            return;
        }
        const char* oync = get_var("oync_options");
        if ((oync && !*oync) || var_has_word("oync_options", "prefs")) {
            (void)mail_report(opop_get_prefs(nullptr));
        }
        if (pop_option("init_check")) {
            (void)periodic_mail_fetch(false, true);
            gui_periodic_set(1, gui_periodic_check);
        }
    }
    UpdateMainTitle();
}
