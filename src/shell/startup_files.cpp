/*
 * Runs a script file, both for the source command and for the read at start-up. ov_source settles
 * on a name, expands it, changes to the alternative system file where that applies, and hands the
 * opened stream to source_stream, whose status it returns.
 */
#include "shell/startup_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "general/catalog.h"
#include "general/input_stream.h"
#include "general/report.h"
#include "shell/cmdtab.h"
#include "shell/function_frame.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/script.h"
#include "shell/var_hooks.h"

namespace {

bool is_plain_file(const std::string& path) {
    struct stat sb {};
    return stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

bool is_dir(const std::string& path) {
    struct stat sb {};
    return stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

constexpr CommandEntry startup_rows[] = {
    {"source", ov_source, 0},
};

}  // namespace

int ov_source(int argc, strvec& argv, msg_group*) {
    const InitState& init = init_state();
    bool silent = argc <= 0;
    std::string name;
    // Declared outside the branch so that the frame lives until source_stream has returned;
    // "source f a b" fills it with f, a and b.
    std::optional<FrameScope> frame;
    if (argc > 1 && argv.size() > 1) {
        name = argv[1];
        if (argc > 2) {
            const size_t end = std::min(argv.size(), static_cast<size_t>(argc));
            frame.emplace(
                strvec(argv.begin() + 1, argv.begin() + static_cast<std::ptrdiff_t>(end)));
        }
    } else {
        std::optional<std::string> rc = user_rc_path(argc > 0, false, false);
        if (!rc) return -1;
        name = std::move(*rc);
    }

    // `name` stays unexpanded for the script's own reports and the open error; `path` is what the
    // tests and the open use.
    std::string path = name;
    if (const VarHooks& h = var_hooks(); h.expand_path) {
        std::string error;
        std::optional<std::string> p = h.expand_path(name, error);
        if (!p) {
            if (!silent) error_message(MSG_WARNING, "%s: %s", name.c_str(), error.c_str());
            return -1;
        }
        path = std::move(*p);
    }
    if (!is_plain_file(path) && path == init.system_rc_path) {
        path = init.alt_system_rc_path;
        silent = true;
    }
    // Tested before the open, because fopen can succeed in read mode on a directory and the
    // failure would then show only at the first read.
    if (is_dir(path)) {
        if (!silent) error_message(MSG_WARNING, CATMSG(26641), path.c_str());
        return -2;
    }
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        if (!silent && errno != ENOENT) error_message(MSG_SYS_ERROR, CATMSG(26897), name.c_str());
        return -1;
    }
    return source_stream(name, instream_open(f));
}

void register_startup_commands() {
    register_commands(startup_rows);
}
