// orvex-term: the engine's terminal program.  It reads command lines from
// standard input and runs them; the exit status is 0 when the last command
// succeeded, 1 when start-up or the last command failed.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "general/catalog.h"
#include "shell/arith.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/help.h"
#include "shell/libdir.h"
#include "shell/msgout.h"
#include "shell/var_cmds.h"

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
    register_table_commands();
    register_help_commands();
    register_arith_commands();
    if (!isatty(STDIN_FILENO)) ov_engine().engine_flags |= EF_NOT_TTY;
    register_variable_commands(lib);
    return command_loop();
}
