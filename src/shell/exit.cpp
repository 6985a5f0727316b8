#include "shell/exit.h"

#include "shell/engine_state.h"
#include "shell/gui_api.h"

int exit_status_for(int signal) {
    if (signal < 0) return 1;
    if (signal > 0) return 128 + signal;
    return ov_engine().last_status != 0 ? 1 : 0;
}

void cleanup_and_exit(int signal) {
    if (signal > 0) ov_engine().engine_flags |= EF_STARTUP;
    gui_cleanup();
    gui_exit(exit_status_for(signal));
}
