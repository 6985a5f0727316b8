/*
 * Removes the folders named on the command line, or with -x only their index files. One handler
 * serves both commands and tells them apart by argv[0]. It first gathers the options into flags,
 * then takes the names one by one: makes the path absolute, asks if required, checks the kind of
 * file, and calls remove_folder. A name that fails or is declined does not stop the ones after it.
 */
#include "msgs/cmds/remove_cmd.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "general/catalog.h"
#include "general/report.h"
#include "msgs/cmds/folder_rename.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_index.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/task.h"

namespace {

enum : uint16_t { ASK = 0x1, FOLDERS_ONLY = 0x2, INDEX_FILE = 0x10 };

bool exists(const std::string& path) {
    struct stat sb {};
    return stat(path.c_str(), &sb) == 0;
}

}  // namespace

int ov_remove(int argc, strvec& argv, msg_group*) {
    EngineState& st = ov_engine();
    uint16_t flags = 0;
    // Asking is on from the start only if the variable lists this command and also has a non-empty
    // value.
    if (var_has_word("verify", "remove") && get_var("verify") && *get_var("verify")) flags |= ASK;
    if (argv[0] == "rmfolder") flags |= FOLDERS_ONLY;
    int at = 1;
    for (; at < argc && !is_data(argv[static_cast<size_t>(at)]) && argv[static_cast<size_t>(at)].starts_with("-");
         ++at) {
        const std::string& w = argv[static_cast<size_t>(at)];
        for (size_t k = 1; k < w.size(); ++k) {
            switch (w[k]) {
                case '?': return print_help(0, argv[0], command_help_file());
                case 'i': flags |= ASK; break;
                case 'I': flags |= FOLDERS_ONLY; break;
                // Letters act from left to right, so "-if" does not ask while "-fi" does. For
                // rmfolder this also lifts the limit to folders.
                case 'f': flags &= static_cast<uint16_t>(~(ASK | FOLDERS_ONLY)); break;
                case 'x': flags |= INDEX_FILE; break;
                default:
                    error_message(MSG_WARNING, CATMSG(26737), argv[0].c_str());
                    return -1;
            }
        }
    }

    TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
    int status = 0;
    for (; at < argc; ++at) {
        const std::string& typed = argv[static_cast<size_t>(at)];
        const std::optional<std::string> path = absolute_path(typed);
        if (!path) continue;
        // Starts as a yes, so a name that needs no question goes straight on to the removal.
        int answer = 1;
        if (flags & INDEX_FILE) {
            const std::string index = index_file_name(*path);
            if (index.empty() || !exists(index)) {
                if (st.engine_flags & EF_WARNING)
                    error_message(MSG_WARNING, CATMSG(27398), abbrev_path(*path).c_str());
                continue;
            }
            if (flags & ASK) answer = ask_confirm(2, CATMSG(26739), typed.c_str());
        } else if ((flags & ASK) && exists(*path)) {
            answer = ask_confirm(2, CATMSG(26738), typed.c_str());
        }
        // An answer of 4 or a stop ends the whole run, leaving the remaining names alone; any
        // other answer but 1 skips just this name.
        if (answer == 4 || (st.engine_flags & EF_STOP)) break;
        if (answer != 1) continue;
        if ((flags & FOLDERS_ONLY) && !(flags & INDEX_FILE) && test_folder(*path) == FK_NOT_FOLDER) {
            error_message(MSG_WARNING, CATMSG(26736), typed.c_str());
            continue;
        }
        // The questions were asked here; the removal asks nothing more.
        if (remove_folder(*path, (flags & INDEX_FILE) ? RF_INDEX_ONLY : 0) < 0) status = -1;
    }
    return status;
}

namespace {

constexpr CommandEntry remove_rows[] = {
    {"remove", ov_remove, 0x48},
    {"rmfolder", ov_remove, 0x48},
};

}  // namespace

void register_remove_commands() {
    register_commands(remove_rows);
}
