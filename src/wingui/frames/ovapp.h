#pragma once
// The application object: the order in which the window application comes
// up (the shared profile's Environment, the login, the user's settings, the
// engine with its start-up files, the first connection and the periodic mail
// check) and the fixed order in which everything is undone at the end.  It
// also holds the session that other units read: who the user is, where the
// user's profile lies, whether the session is online or unattended.
//
// There is one OApp, made by the program's main after the window system and
// the window front end are installed; gui_state().app points at it while it
// lives.  What this platform does not have is left out: no string library
// (the engine's message catalogue is read at start, and without it the
// program does not start), no 3-D control library; the sockets are part of
// the system, so the session never lacks them.

#include <memory>
#include <string>

#include "general/strvec.h"

class OSplashWindow;
class OUserSettings;

class OApp {
public:
    // `args`: the program's arguments after its name.
    explicit OApp(strvec args);
    ~OApp();
    OApp(const OApp&) = delete;
    OApp& operator=(const OApp&) = delete;

    // Brings the session up; false when the program is to end at once (the
    // catalogue missing, the start refused).  On true the main window is up
    // and the engine ready, and the caller runs the event loop.
    [[nodiscard]] bool InitInstance();
    // Undoes the session in its fixed order: the settings written back, the
    // profile rid of its CONNECT_STATE lines, placements saved, the timers
    // stopped, every frame closed, the main window destroyed.  Runs at most
    // once, after the event loop (never inside a command); a later call, or
    // one without InitInstance, returns 0 at once.
    int ExitInstance();
    // The part of the exit that touches no window, safe inside a command:
    // the settings written back and the profile rid of its CONNECT_STATE
    // lines.  Once; the engine's exit runs it (whatever ended the program),
    // ExitInstance when it has not run.
    void ExitData();
    // Saves the main frame's and the main window's placements ("MainFramePos",
    // "MDIFramePos") when state saving is on; the front end's exit runs it.
    void SavePlacements();

    // The start-up picture, when [General] ShowSplashBmp of "orvex.ini" is
    // on: the picture SplashBmp names (default opic1.bmp in $OVROOT, else
    // in the library directory), shown SplashTime milliseconds (default
    // 4000), above every window when SplashTop is on.  A picture that
    // cannot be shown is silently none (show_splash cleared).
    void ShowStartupPicture();

    // The callback on the variable connected (set: online).
    static void GoOnline(bool online);

    [[nodiscard]] const strvec& Args() const { return args_; }

    // The session (the user's name, profile and whether the start was
    // unattended are in gui_state(), where the profile helpers read them).
    std::string password;        // in memory only, never in the environment
    bool start_offline = false;
    bool use_uucp = false;
    bool use_pop = true;
    bool serial_mode = false;
    bool winsock_loaded = true;  // the sockets are always there
    std::unique_ptr<OUserSettings> settings;
    bool show_splash = false;
    // The start-up picture while the session has one (it closes itself).
    std::unique_ptr<OSplashWindow> splash;

private:
    strvec args_;
    bool started_ = false;   // InitInstance ran: there is something to undo
    bool data_done_ = false;
    bool exit_done_ = false;
    bool callback_added_ = false;
};
