#include "shell/quit.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "shell/cmdtab.h"
#include "shell/cmd_options.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/task.h"

namespace {

constexpr CommandEntry quit_rows[] = {
    {"quit", ov_quit, 0},   {"exit", ov_quit, 0},       {"await", ov_await, 0},
    {"debug", ov_debug, 0}, {"iconify", ov_iconify, 0}, {"stop", ov_iconify, 0},
};

bool wants_help(int argc, const strvec& argv) {
    return argc > 1 && argv.size() > 1 && argv[1] == "-?";
}

}  // namespace

QuitHooks& quit_hooks() {
    return ov_state<QuitHooks>();
}

int ov_quit(int argc, strvec& argv, msg_group*) {
    const EngineState& st = ov_engine();
    if ((st.engine_flags & EF_NO_REFRESH) && st.debug_level == 0) return -1;
    const bool bare = argc <= 0 || argv.empty();
    const std::string word = bare ? std::string("quit") : std::string(argv[0]);
    const bool quitting = word.starts_with('q');

    bool forced = false;
    if (!bare) {
        static constexpr CmdOption quit_options[] = {{'f', false, "-force"}};
        const CmdOptions options = parse_cmd_options(argv, quit_options);
        if (options.done) return *options.done;
        forced = option_given(options, 'f');
        // quit passes over other words; exit takes none.
        const size_t count = std::min(argv.size(), static_cast<size_t>(argc));
        if (!quitting && options.operands < count) {
            error_message(MSG_WARNING, CATMSG(26680), word.c_str());
            return -1;
        }
    }

    if (quitting && !forced && var_has_word("verify", "quit") &&
        ask_confirm(8, "Really Quit?") != 1)
        return -1;

    const QuitHooks& hooks = quit_hooks();
    // A composition still open at the end was never sent: it is kept as a
    // dead letter, and the user is told where.
    if (hooks.end_compositions) hooks.end_compositions(-1);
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

int ov_await(int, strvec& argv, msg_group* group) {
    EngineState& st = ov_engine();
    if (!get_var("connected")) {
        error_message(MSG_ERROR, "%s", CATMSG(27405));
        return 0;
    }
    if (st.engine_flags & EF_NO_REFRESH) return -1;
    long interval = gui_windows_up() ? 0 : 30;
    static constexpr CmdOption await_options[] = {{'T', true}};
    const CmdOptions options = parse_cmd_options(argv, await_options);
    if (options.done) return *options.done;
    if (const Word* value = option_value(options, 'T')) {
        if (value->empty() || (*value)[0] <= '0' || (*value)[0] > '9') {
            error_message(MSG_WARNING, "%s", CATMSG(26718));
            return -1;
        }
        interval = std::strtol(value->c_str(), nullptr, 10);
    }
    const QuitHooks& hooks = quit_hooks();
    const int before = hooks.run_mail_check ? hooks.run_mail_check(false) : 0;
    if (st.debug_level) (void)debug_print("snoozing %ld\n", interval);
    int after = before;
    if (hooks.run_mail_check) {
        if (gui_windows_up()) {
            gui_wait_cursor(true);
            after = hooks.run_mail_check(true);
            if (after <= before && interval > 0) {
                // The windows stay drawn while the user waits.
                for (long t = 0; t < interval * 10; ++t) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    gui_blocking_hook();
                }
                after = hooks.run_mail_check(false);
            }
            gui_wait_cursor(false);
        } else {
            TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
            while ((after = hooks.run_mail_check(true)) <= before && !(st.engine_flags & EF_STOP)) {
                // Slept in short steps, so that an interrupt ends the wait soon.
                for (long t = 0; t < interval * 10 && !(st.engine_flags & EF_STOP); ++t) {
                    if (task.update(0, nullptr, 0)) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    gui_blocking_hook();
                }
                if (interval == 0 || task.update(0, nullptr, 0)) break;
            }
        }
    }
    if (group && after > before && hooks.add_to_group) hooks.add_to_group(*group, before, after);
    return 0;
}

int ov_debug(int argc, strvec& argv, msg_group*) {
    EngineState& st = ov_engine();
    if (argc > 1 && argv.size() > 1) {
        if (argv[1] == "-?") return print_help(0, "debug", command_help_file());
        // Kept to the 8-bit range by clamping: wrapping would turn a large
        // level into a negative one or into 0, which is debugging off.
        const long level = std::strtol(argv[1].c_str(), nullptr, 10);
        st.debug_level = static_cast<int>(std::clamp<long>(level, INT8_MIN, INT8_MAX));
    } else {
        st.debug_level = st.debug_level != 0 ? 0 : 1;
    }
    print(CATMSG(26604), st.debug_level);
    return 0;
}

int ov_iconify(int argc, strvec& argv, msg_group*) {
    if (wants_help(argc, argv)) return print_help(0, argv[0], command_help_file());
    // Without windows there is nothing to iconify.
    if (!gui_iconify_all()) error_message(MSG_WARNING, "%s", CATMSG(26693));
    return 0;
}
