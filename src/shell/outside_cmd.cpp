#include "shell/outside_cmd.h"

#include <sys/wait.h>

#include <string>

#include "compat/process.h"
#include "general/ov_strings.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/vartab.h"

namespace {

constexpr const char* show_options[] = {"-hide", "-iconic", "-wait"};

}  // namespace

int exec_program(const strvec& words) { return gui_exec_program(words); }

int run_program_words(const strvec& words) {
    strvec argv = words;
    if (!argv.empty()) {
        for (const char* option : show_options) {
            if (argv.front() == option) {
                argv.erase(argv.begin());
                break;
            }
        }
    }
    const run_result run = argv.empty() ? run_result{false, 0, ENOENT}
                                        : run_program(word_texts(argv), {.program_takes_interrupts = true});
    if (!run.started) {
        std::string line;
        for (const std::string& w : argv) line += (line.empty() ? "" : " ") + w;
        error_message(MSG_PLAIN, "Can't execute \"%s\", error %d", show_escapes(line, 0).c_str(),
                      run.error);
        return -1;
    }
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 ? 0 : -1;
}

std::optional<int> exec_outside_command(int argc, strvec& argv, msg_group* group, bool builtin) {
    if (builtin || !get_var(var_name("unix"))) return std::nullopt;
    const uint32_t flags = ov_engine().engine_flags;
    if (flags & EF_INPUT_PIPED) {
        if (CommandEntry* pipe = find_command("pipe")) return pipe->handler(argc, argv, group);
    }
    if (flags & EF_STARTUP) return -1;
    return exec_program(argv);
}
