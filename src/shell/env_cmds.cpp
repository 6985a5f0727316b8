/*
 * Carries out the commands that list or change the process environment, pass terminal settings to
 * the program stty, or run another command in their own place. Handlers get their own name in
 * argv[0] and keep no state between calls; they are reached through the rows that
 * register_env_commands enters. A wrong count of arguments mostly ends in the help topic, whose
 * status is then the command's.
 */
#include "shell/env_cmds.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

#include "general/catalog.h"
#include "general/report.h"
#include "shell/cmdtab.h"
#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/pager.h"
#include "shell/task.h"
#include "shell/var_assign.h"

extern char** environ;

namespace {

int list_environment(std::string_view prefix) {
    std::unique_ptr<Pager> pager = pager_start(PAGER_LISTING);
    // environ itself may be null, not only its last entry, so both are tested. An empty prefix
    // matches every entry.
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with(prefix)) pager_write(*pager, std::string(entry) + "\n");
    }
    (void)pager_end(std::move(pager));
    return 0;
}

int show_help(const strvec& argv) {
    return print_help(0, argv[0], command_help_file());
}

int ignored(int, strvec&, msg_group*) {
    return 0;
}

}  // namespace

int ov_setenv(int argc, strvec& argv, msg_group*) {
    if (argc < 2) return list_environment("");
    if (argc > 3) return show_help(argv);
    const std::string& name = argv[1];
    if (argc == 2) {
        error_message(MSG_WARNING, CATMSG(26741), name.c_str());
        return -1;
    }
    // An "=" in the name would shift the border between name and value. set_env is not reached
    // here, so errno is set by hand for the system error message.
    if (name.empty() || name.find('=') != std::string::npos) {
        errno = EINVAL;
        error_message(MSG_SYS_ERROR, "%s: %s", argv[0].c_str(), name.c_str());
        return -1;
    }
    if (set_env(name, argv[2]) != 0) {
        error_message(MSG_SYS_ERROR, "%s: %s", argv[0].c_str(), name.c_str());
        return -1;
    }
    return 0;
}

int ov_unsetenv(int argc, strvec& argv, msg_group*) {
    if (argc != 2) return show_help(argv);
    const std::string& name = argv[1];
    if (name.empty() || name.find('=') != std::string::npos) return 0;
    (void)unset_env(name);
    return 0;
}

int ov_printenv(int argc, strvec& argv, msg_group*) {
    return list_environment(argc > 1 ? std::string_view(argv[1]) : std::string_view());
}

int ov_stty(int, strvec& argv, msg_group*) {
    EngineState& st = ov_engine();
    if (!gui_on_terminal()) return 0;
    TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
    // Only this bit is put back afterwards; changes to other flags during the run stay.
    const uint32_t had = st.engine_flags & EF_TERM_MODES;
    st.engine_flags |= EF_TERM_MODES;
    strvec program = argv;
    program[0] = Word("stty");
    (void)execute_cmd(program);
    st.engine_flags = (st.engine_flags & ~EF_TERM_MODES) | had;
    return 0;
}

int ov_screencmd(int argc, strvec& argv, msg_group* group) {
    size_t first = 1;
    // A "-p" that is message data counts as a command word, not as the option.
    if (argc > 1 && !is_data(argv[1]) && argv[1] == "-p") first = 2;
    if (first >= argv.size()) {
        error_message(MSG_WARNING, "%s", CATMSG(26740));
        return -1;
    }
    strvec words(argv.begin() + static_cast<std::ptrdiff_t>(first), argv.end());
    return exec_argv(static_cast<int>(words.size()), words, group);
}

namespace {

constexpr CommandEntry env_rows[] = {
    {"setenv", ov_setenv, 0xd8},         {"unsetenv", ov_unsetenv, 0xd8},
    {"printenv", ov_printenv, 0x58},     {"stty", ov_stty, 0x58},
    {"screencmd", ov_screencmd, 0x8000}, {"multikey", ignored, 0x4d8},
    {"unmultikey", ignored, 0x4d8},      {"bindkey", ignored, 0x4d8},
    {"unbindkey", ignored, 0x4d8},
};

}  // namespace

void register_env_commands() {
    register_commands(env_rows);
}
