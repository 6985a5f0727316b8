#include "shell/while_cmd.h"

#include <string>

#include "general/catalog.h"
#include "general/report.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/dyncond.h"
#include "shell/engine_state.h"
#include "shell/expand_magic.h"
#include "shell/signals.h"

int ov_while(int argc, strvec& argv, msg_group* group) {
    if (argc < 3) {
        error_message(MSG_WARNING, CATMSG(26574), argv[0].c_str());
        return -1;
    }
    if (argc > 3) {
        error_message(MSG_WARNING, CATMSG(26680), argv[0].c_str());
        return -1;
    }
    // The words are copied: the body may change what the vector holds.  A
    // body that is text from a message stays one data word.
    const std::string condition = argv[1];
    MarkedLine body;
    append_command_word(body, argv[2]);
    EngineState& st = ov_engine();
    for (;;) {
        poll_signals();
        std::optional<int64_t> value = dyncond_eval(condition);
        if (!value) return -1;
        if (*value == 0) return 0;
        if (st.engine_flags & EF_STOP) return 1;
        if (cmd_line(body, group) != 0) return 1;
        if (st.engine_flags & EF_STOP) return 1;
    }
}

namespace {

constexpr CommandEntry expansion_rows[] = {
    {"while", ov_while, CMD_NO_INTERPOSE},
};

}  // namespace

void register_expansion_commands() {
    register_commands(expansion_rows);
    install_magic_vars();
}
