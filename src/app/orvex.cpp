// orvex: the window application.  It makes the window system, claims the
// user's single instance (a second start asks the running one to raise its
// main window, and ends), installs the window front end and the engine's
// subsystems as orvex-term does, brings the session up (the login, the
// engine with its start-up files, the main window) and runs the event loop
// until quit ends it.  The exit status is the engine's: 0, or 1 when the
// start or the last command failed.
//
// Other programs ask for a letter or a script through the same program:
// "--compose [ADDRESS]", "--attach FILE" (repeatable), "--run-script FILE"
// and a mailto: URL (the desktop's handler of mailto: links passes it as
// one argument).  With a program already running, the request goes to it
// over the instance socket and this process ends with the answer's code
// (0 done, 2 failed, 26 not supported; a script's status 0, else 1), its
// answer line printed.  With none running, this process becomes the
// program: it starts as any start does (the login first), and makes the
// request of itself once the main window is up.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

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
#include "wingui/windows/mapicmd.h"
#include "wingui/windows/mapireq.h"
#include "wingui/windows/windows.h"

namespace {

std::string request_line(const MapiRequest& r) { return format_mapi_request(r); }

// Prints an answer line (the result on standard output, a failure on the
// error output); the status to end with.
int report_answer(const std::string& line) {
    const std::optional<BridgeAnswer> a = parse_bridge_answer(line);
    if (!a) {
        std::fprintf(stderr, "orvex: the running program answered: %s\n", line.c_str());
        return 2;
    }
    if (a->ok) std::printf("%s\n", line.c_str());
    else std::fprintf(stderr, "orvex: %s\n", line.c_str());
    return bridge_exit_status(*a);
}

// A letter's files are copied, and a script runs, before the answer comes;
// the user may be asked something meanwhile.
constexpr int request_wait_ms = 120000;

int ask_running(const MapiRequest& r) {
    std::string error;
    const std::optional<std::string> answer = instance_request(request_line(r), error, request_wait_ms);
    if (!answer) {
        std::fprintf(stderr, "orvex: %s\n", error.c_str());
        return 2;
    }
    return report_answer(*answer);
}

}  // namespace

int main(int argc, char** argv) {
    // The window system takes its own options out of the arguments first.
    QtInstall qt(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string cwd;
    if (char* here = getcwd(nullptr, 0)) {
        cwd = here;
        std::free(here);
    }
    std::string error;
    const std::optional<BridgeCall> call = parse_bridge_arguments(args, cwd, error);
    if (!call) {
        std::fprintf(stderr, "orvex: %s\n", error.c_str());
        return 2;
    }
    switch (instance_claim(error)) {
    case InstanceClaim::first: break;
    case InstanceClaim::running:
        if (call->wanted) return ask_running(call->request);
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
    OApp app(strvec(call->rest.begin(), call->rest.end()));
    int status = 1;
    if (app.InitInstance()) {
        if (call->wanted) {
            // The same way as a request from outside, line and all.
            const std::string line = request_line(call->request);
            const MapiResult r = mapi_answer(std::string_view(line).substr(line.find(' ') + 1));
            if (r.code != MAPI_SUCCESS) std::fprintf(stderr, "orvex: %s\n", format_bridge_answer(r.code, r.text).c_str());
        }
        status = gui_run_event_loop();
    }
    else if (std::optional<int> s = gui_exit_status())
        status = *s;
    (void)app.ExitInstance();
    instance_release();
    return status;
}
