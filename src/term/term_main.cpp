/*
 * Tells the engine what it needs to know of the terminal, runs engine_main and, if that returns
 * true, the command loop and then quit, and ends in cleanup_and_exit.
 */
#include "term/term_main.h"

#include <unistd.h>

#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/msgout.h"
#include "term/command_loop.h"
#include "term/line_input.h"
#include "term/screen_size.h"
#include "term/term_signals.h"

void term_main(const strvec& argv) {
    if (!isatty(STDIN_FILENO)) ov_engine().engine_flags |= EF_NOT_TTY;
    (void)init_edit_keys();
    msgout_set_line_reader(read_reply);
    startup_seams().bind_signals = term_signals_install;
    startup_seams().before_startup_files = screen_follow_terminal;
    if (engine_main(argv)) {
        try {
            (void)command_loop();
            if (find_command("quit")) (void)cmd_line("quit", nullptr);
        } catch (const ov_exit_request& request) {
            // The end of input's quit asked for the end.
            cleanup_and_exit(request.code);
        }
    }
    // Reached when engine_main returned false, or when the loop and quit came back without an exit
    // request.
    cleanup_and_exit(0);
}
