#include "shell/exit.h"

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/except.h"
#include "general/quote.h"
#include "general/report.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/macros.h"
#include "shell/msgout.h"
#include "shell/quit.h"
#include "shell/signals.h"
#include "shell/task.h"

namespace {

bool no_functions(const char*) {
    return false;
}

// The end of the program's part of the engine record.
struct ExitState {
    function_exists_fn function_exists = no_functions;
    // One trap command per signal number; empty when none is set.
    std::string traps[NSIG];
    // From the start of cleanup_and_exit on.
    bool exiting = false;
    std::vector<exit_cleanup_fn> cleanups;
    bool failed = false;  // exit_mark_failed
};

ExitState& exit_state() {
    return ov_state<ExitState>();
}

// Marks the time from the start of cleanup_and_exit on; it is cleared again
// only when an exception leaves the way out (a GUI whose exit returns by
// throwing).
class Exiting {
public:
    Exiting() : was_(exit_state().exiting) { exit_state().exiting = true; }
    ~Exiting() { exit_state().exiting = was_; }
    Exiting(const Exiting&) = delete;
    Exiting& operator=(const Exiting&) = delete;

private:
    bool was_;
};

}  // namespace

int exit_hooks(int signal) {
    if (signal < 0) signal = 0;
    EngineState& st = ov_engine();
    ExitState& ex = exit_state();
    const TaskStack& tasks = ov_tasks();
    const int last_depth = tasks.last_depth;
    // The trap is out of the table while it runs, so that a way out taken
    // from inside it does not run it a second time.
    std::string trap;
    if (signal < NSIG) trap = std::exchange(ex.traps[signal], std::string());
    NoRefresh hold;
    int status = -1;

    if (signal == 0 && last_depth >= 0) {
        if (ex.function_exists("exit_hook")) status = cmd_line("exit_hook", nullptr);
        if (const char* value = msgout_var("exit_saveopts")) {
            std::string command = "builtin saveopts";
            if (*value) command += " " + *quote_word(value, 0);
            status = cmd_line(command, nullptr);
        }
    }

    if (!trap.empty()) {
        const bool busy = signal > 0 && ((st.engine_flags & EF_IN_LIST) || tasks.depth > 0 ||
                                         !(st.engine_flags & EF_WAITING_INPUT));
        if (busy) {
            ex.traps[signal] = std::move(trap);
        } else if (last_depth == 0 || (signal == 0 && last_depth > 0)) {
            status = cmd_line(trap + " " + std::to_string(signal), nullptr);
            // A trap that set a new trap keeps the new one.
            if (ex.traps[signal].empty()) ex.traps[signal] = std::move(trap);
        }
    }
    return status;
}

int set_signal_trap(int signal, std::string_view command) {
    if (signal < 0 || signal >= NSIG) return -1;
    if (signal != 0 && !command.empty()) return -1;
    exit_state().traps[signal].assign(command);
    return 0;
}

std::string signal_trap(int signal) {
    if (signal < 0 || signal >= NSIG) return std::string();
    return exit_state().traps[signal];
}

void exit_mark_failed() {
    exit_state().failed = true;
}

void exit_add_cleanup(exit_cleanup_fn fn) {
    if (fn) exit_state().cleanups.push_back(fn);
}

void exit_set_function_lookup(function_exists_fn fn) {
    exit_state().function_exists = fn ? fn : no_functions;
}

int exit_status_for(int signal) {
    if (signal < 0) return 1;
    // A terminate or hang-up that came while the end was under way (quit
    // writing the folders back, which it finishes) still says how the
    // program ended.
    if (signal == 0) signal = pending_end_signal();
    if (signal > 0) return 128 + signal;
    return ov_engine().last_status != 0 || exit_state().failed ? 1 : 0;
}

void cleanup_and_exit(int signal) {
    EngineState& st = ov_engine();
    if (signal > 0) st.engine_flags |= EF_STARTUP;
    // A call made from inside the hooks (an exit_hook that quits, a fatal
    // error in a hook) goes straight on to the end.
    const bool run_hooks = !exit_state().exiting;
    Exiting mark;
    if (run_hooks) {
        try {
            exit_hooks(0);
        } catch (const except_error& e) {
            // A failing hook does not keep the program from ending.
            error_message(MSG_ERROR, CATMSG(26598), e.name().c_str(), e.value() ? e.value() : "");
        } catch (const ov_exit_request& request) {
            // A fatal error or a terminating signal in a hook ends the hooks;
            // a normal end then ends as that request asks.
            if (signal == 0) signal = request.code;
            if (signal > 0) st.engine_flags |= EF_STARTUP;
        }
    }
    // Compositions still open were never sent (one recovered after a crash
    // among them): each becomes a dead letter before the temporary files
    // go.
    if (const QuitHooks& q = quit_hooks(); q.end_compositions) {
        try {
            q.end_compositions(-1);
        } catch (const except_error& e) {
            error_message(MSG_ERROR, CATMSG(26598), e.name().c_str(), e.value() ? e.value() : "");
        } catch (const ov_exit_request&) {
            // Ending already: a second request changes nothing.
        }
    }
    // Keys a macro still had queued are not typed after the end.
    clear_macros();
    gui_cleanup();
    for (exit_cleanup_fn fn : exit_state().cleanups) fn();
    gui_exit(exit_status_for(signal));
}
