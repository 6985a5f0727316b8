// orvex: the window application.  It makes the window system, claims the
// user's single instance (a second start asks the running one to raise its
// main window, and ends), installs the window front end and the engine's
// subsystems as orvex-term does, brings the session up (the login, the
// engine with its start-up files, the main window) and runs the event loop
// until quit ends it.  The exit status is the engine's: 0, or 1 when the
// start or the last command failed.
#include <cstdio>
#include <optional>
#include <string>

#include "custom/custom_install.h"
#include "msgs/cmds/msgs_install.h"
#include "platform/qt/instance.h"
#include "platform/qt/qt_install.h"
#include "syncstore/tomb.h"
#include "uidefs/uidefs_install.h"
#include "wingui/frames/framewnd.h"
#include "wingui/frames/gui_state.h"
#include "wingui/frames/guiapi.h"
#include "wingui/frames/guicmds.h"
#include "wingui/frames/ovapp.h"
#include "wingui/windows/windows.h"

int main(int argc, char** argv) {
    QtInstall qt(argc, argv);
    std::string error;
    switch (instance_claim(error)) {
    case InstanceClaim::first: break;
    case InstanceClaim::running:
        if (!instance_signal_raise(error)) std::fprintf(stderr, "orvex: %s\n", error.c_str());
        return 0;
    case InstanceClaim::failed:
        // Without the lock a second start could not find this one; the
        // session runs all the same.
        std::fprintf(stderr, "orvex: %s\n", error.c_str());
        break;
    }
    instance_on_raise([] {
        if (OMdiFrameWnd* m = gui_state().main_window) native().raise(m->wnd);
    });
    (void)gui_front_end_install();
    // The commands only the windows have (textedit, dialog, ...), there for
    // the start-up files too.
    guicmds_install();
    uidefs_install();
    msgs_install();
    custom_install();
    sync_install();
    // The window layer's panes, before the session builds the main frame.
    windows_install();
    OApp app(strvec(argv + 1, argv + argc));
    int status = 1;
    if (app.InitInstance())
        status = gui_run_event_loop();
    else if (std::optional<int> s = gui_exit_status())
        status = *s;
    (void)app.ExitInstance();
    instance_release();
    return status;
}
