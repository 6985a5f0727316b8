// orvex-term: the engine in a terminal.  It starts the engine with its own
// argument vector; the engine reads its start-up files, takes the options
// and runs the -e commands or the command loop on standard input, and ends
// the program: 0 when the last command succeeded, 1 when start-up or the
// last command failed or a fatal error ended it, 2 for a usage error, and
// 128 plus the signal when SIGTERM or SIGHUP ended it.
#include "custom/custom_install.h"
#include "msgs/cmds/msgs_install.h"
#include "syncstore/tomb.h"
#include "term/term_front_end.h"
#include "term/term_main.h"
#include "uidefs/uidefs_install.h"

int main(int argc, char** argv) {
    (void)term_front_end_install();
    uidefs_install();
    msgs_install();
    custom_install();
    sync_install();
    term_main(strvec(argv, argv + argc));
}
