// orvex-term: the engine's terminal program.  It reads command lines from
// standard input and runs them; the exit status is 0 when the last command
// succeeded, 1 when start-up or the last command failed or a fatal error
// ended it, and 128 plus the signal when SIGTERM or SIGHUP ended it.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "general/catalog.h"
#include "shell/arith.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/help.h"
#include "shell/history.h"
#include "shell/libdir.h"
#include "shell/msgout.h"
#include "shell/paths.h"
#include "shell/quit.h"
#include "shell/signals.h"
#include "shell/var_cmds.h"
#include "shell/while_cmd.h"

int main(int, char**) {
    std::string lib = locate_library_dir("");
    if (lib.empty()) {
        std::fprintf(stderr, "orvex-term: no library directory (set OVLIB)\n");
        return 1;
    }
    std::string path = lib + "/" + catalog_file_name;
    std::string error;
    if (!catalog_load(path, error)) {
        std::fprintf(stderr, "orvex-term: %s\n", error.c_str());
        return 1;
    }
    msgout_init();
    signals_install();
    try {
        register_table_commands();
        register_help_commands();
        register_arith_commands();
        register_expansion_commands();
        register_path_commands();
        register_quit_commands();
        EngineState& st = ov_engine();
        if (!isatty(STDIN_FILENO)) st.engine_flags |= EF_NOT_TTY;
        register_variable_commands(lib);
        register_history_commands();
        // Start-up is over: an interrupt now abandons the command or line at
        // hand instead of ending the program.
        st.engine_flags |= EF_GUI_READY | EF_INTERACTIVE;
        return command_loop();
    } catch (const ov_exit_request& request) {
        // A fatal error, at start-up or later, ends the program from here.
        cleanup_and_exit(request.code);
    }
}
