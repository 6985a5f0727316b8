#include "shell/quit.h"

#include <algorithm>
#include <string>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/option_list.h"

namespace {

constexpr CommandEntry quit_rows[] = {
    {"quit", ov_quit, 0},
    {"exit", ov_quit, 0},
};

}  // namespace

QuitHooks& quit_hooks() {
    return ov_state<QuitHooks>();
}

int ov_quit(int argc, strvec& argv, msg_group*) {
    const EngineState& st = ov_engine();
    if ((st.engine_flags & EF_NO_REFRESH) && st.debug_level == 0) return -1;
    const bool bare = argc <= 0 || argv.empty();
    const std::string word = bare ? "quit" : argv[0];
    const bool quitting = word[0] == 'q';

    bool forced = false;
    const size_t count = bare ? 0 : std::min(argv.size(), static_cast<size_t>(argc));
    for (size_t i = 1; i < count; ++i) {
        const std::string& arg = argv[i];
        if (arg == "-?") return print_help(0, word, command_help_file());
        if (arg.compare(0, 2, "-f") == 0) {
            forced = true;
        } else if (!quitting) {
            error_message(MSG_WARNING, CATMSG(26680), word.c_str());
            return -1;
        }
    }

    if (quitting && !forced && var_has_word("verify", "quit") &&
        ask_confirm(8, "Really Quit?") != 1)
        return -1;

    // The compositions are ended here once they exist.
    const QuitHooks& hooks = quit_hooks();
    if (quitting && hooks.update_all_folders) {
        const char* verify = get_var("verify");
        const bool ask = !forced && verify &&
                         (!*verify || var_has_word("verify", "close") ||
                          var_has_word("verify", "quit") || var_has_word("verify", "update"));
        if (hooks.update_all_folders(forced ? nullptr : CATMSG(26684), ask) == 0) return -1;
    }
    throw ov_exit_request{0};
}

void register_quit_commands() {
    register_commands(quit_rows);
}
