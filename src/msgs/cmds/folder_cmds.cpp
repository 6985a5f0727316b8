/*
 * Implements the folders and merge commands, plus two helpers for other commands: one judges a
 * path as a folder, the other reads a message's raw bytes. ov_merge makes the refusals and parses
 * the options, then hands the load to merge_folder_file, which returns its result unreported for
 * the caller to show. Merging and reading act on whatever current_folder() yields at the time, so
 * a caller must make the right folder current first. The flags in the engine state decide whether
 * a command is refused and whether merged messages are listed.
 */
#include "msgs/cmds/folder_cmds.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "general/catalog.h"
#include "general/report.h"
#include "msgs/mime/mail_result.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/msg_group.h"
#include "msgs/cmds/save_cmds.h"
#include "msgs/cmds/undigest.h"
#include "msgs/cmds/uudecode_cmd.h"
#include "shell/cmdline.h"
#include "shell/cmd_options.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"

// With a null complaint nobody is asked, and a path that is no folder comes back as FK_NOT_FOLDER.
// Apart from that and the missing path, the kind test_folder found passes through unchanged.
uint32_t report_folder_error(const std::string& path, const char* complaint) {
    uint32_t kind = test_folder(path);
    if (kind == FK_NOT_FOLDER && complaint)
        kind = ask_confirm(6, "\"%s\": %s", path.c_str(), complaint) == 1 ? FK_STANDARD
                                                                         : FK_NOT_FOLDER;
    return kind == FK_MISSING ? 3 : kind;
}

// On failure `text` may already be resized and partly filled, so use it only after true. A number
// out of range fails without a message.
bool read_msg_text(int n, std::string& text) {
    const msg_folder& folder = current_folder();
    if (n < 0 || n >= folder.mf_group.msg_cnt) return false;
    const msg_rec& m = folder.mf_msgs[static_cast<size_t>(n)];
    const int fd = msg_fd(folder, m);
    if (fd < 0) return false;
    text.assign(static_cast<size_t>(std::max<int64_t>(m.m_size, 0)), '\0');
    size_t done = 0;
    // pread may deliver fewer bytes than asked for, so the loop goes on from `done` until the
    // recorded size is reached. A return of 0 means the file ends before the message does, and
    // counts as a failure.
    while (done < text.size()) {
        const ssize_t got = ::pread(fd, text.data() + done, text.size() - done,
                                    static_cast<off_t>(m.m_offset) + static_cast<off_t>(done));
        if (got <= 0) {
            error_message(MSG_SYS_ERROR, CATMSG(23949), n + 1);
            return false;
        }
        done += static_cast<size_t>(got);
    }
    // The check comes after the read, so bytes taken from a file that no longer matches the
    // records are not handed out. mf_stale is sampled before the call; the message here appears
    // only if the folder was already stale by then.
    if (const bool was = folder.mf_stale; !folder_read_valid(folder, m)) {
        if (was)
            error_message(MSG_ERROR, CATMSG(24364), folder_display_name(folder.mf_name).c_str());
        return false;
    }
    return true;
}

namespace {

// Lists one directory and then its subdirectories, depth first.
void list_dir(const std::string& dir) {
    // A directory that cannot be opened is skipped silently, and the listing goes on with the next
    // one.
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string full = dir + "/" + name;
        struct stat st {};
        // stat follows symbolic links: a link to a directory is listed among the directories, and
        // a dangling link is left out.
        if (::stat(full.c_str(), &st) != 0) continue;
        (S_ISDIR(st.st_mode) ? dirs : files).push_back(name);
    }
    ::closedir(d);
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    print("%s:\n", dir.c_str());
    // Names run down the columns, each as wide as the longest name plus two blanks, in 1 to 8
    // columns on an 80-character line. Ten files with a longest name of 18 give width 20, 4
    // columns and (10 + 3) / 4 = 3 rows; row 0 then shows files 0, 3, 6 and 9.
    size_t width = 1;
    for (const std::string& f : files) width = std::max(width, f.size() + 2);
    const size_t cols = std::clamp<size_t>(80 / width, 1, 8);
    const size_t rows = (files.size() + cols - 1) / cols;
    for (size_t r = 0; r < rows; ++r) {
        std::string line;
        for (size_t c = 0; c < cols; ++c) {
            const size_t i = c * rows + r;
            if (i >= files.size()) break;
            line += files[i];
            // Pads only when another name follows in this row, so lines carry no trailing blanks.
            if ((c + 1) * rows + r < files.size()) line.append(width - files[i].size(), ' ');
        }
        print("%s\n", line.c_str());
    }
    print("\n");
    for (const std::string& sub : dirs) list_dir(dir + "/" + sub);
}

}  // namespace

int ov_folders(int argc, strvec& argv, msg_group*) {
    if (argc > 1 && argv[1] == "-?") return print_help(0, "folders", command_help_file());
    // An empty variable is treated like an unset one.
    const char* v = get_var("folder");
    ExpandedPath p = expand_path(v && *v ? v : "~/Mail");
    if (p.kind != PathKind::directory) {
        error_message(MSG_WARNING, CATMSG(23924), p.text.c_str());
        return -1;
    }
    list_dir(p.text);
    return (ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED)) ? -1 : 0;
}

MailResult merge_folder_file(const std::string& path, bool list) {
    msg_folder& folder = current_folder();
    EngineState& st = ov_engine();
    const int before = folder.mf_group.msg_cnt;
    // The entry just past the last message holds an offset belonging to the current folder's own
    // file. Loading another file appends over that entry, so the offset is kept here and put back
    // past the new end: with 5 messages growing to 8, it moves from entry 5 to entry 8.
    const int64_t read_to = folder.mf_msgs.size() > static_cast<size_t>(before)
                                ? folder.mf_msgs[static_cast<size_t>(before)].m_offset
                                : 0;
    const uint32_t saved_flags = st.engine_flags & EF_IN_LIST;
    st.engine_flags |= EF_IN_LIST;
    MailResult loaded = load_folder(path, LOAD_APPEND, 0, nullptr);
    // Only EF_IN_LIST goes back to its earlier state; changes the load made to other engine flags
    // survive.
    st.engine_flags = (st.engine_flags & ~EF_IN_LIST) | saved_flags;
    // A file that could not be merged at all leaves the folder as it was.
    if (!loaded.ok() && loaded.code() != MailCode::partial) return loaded;
    // Left set, this flag would make ov_merge refuse the next merge into this folder.
    folder.mf_flags &= ~MF_LOAD_ERRORS;
    const int after = folder.mf_group.msg_cnt;
    if (folder.mf_msgs.size() > static_cast<size_t>(after))
        folder.mf_msgs[static_cast<size_t>(after)].m_offset = read_to;
    if (after > before) {
        folder.mf_flags |= MF_NEEDS_UPDATE;
        // `before` is the 0-based index of the first added message, while the headers command
        // below counts from 1: after 5 old messages it runs "headers 6".
        gui_new_msgs(folder, before);
        gui_update_folder(folder, FOLDER_UPDATE_COUNT);
    }
    if (list && after > before && !(st.engine_flags & (EF_OUTPUT_PIPED | EF_NO_REFRESH)))
        (void)cmd_line("headers " + std::to_string(before + 1), nullptr);
    // The messages read before the load's errors stay merged.
    return std::move(loaded.as_warning());
}

int ov_merge(int argc, strvec& argv, msg_group*) {
    const std::string& cmd = argv[0];
    EngineState& st = ov_engine();
    if (st.engine_flags & EF_INPUT_PIPED) {
        error_message(MSG_WARNING, CATMSG(23933), cmd.c_str());
        return -1;
    }
    msg_folder& folder = current_folder();
    // This refusal and the one for piped input come before the options are parsed, so they apply
    // whatever the arguments are.
    if (folder.mf_flags & MF_LOAD_ERRORS) {
        const std::string name = folder.mf_name.empty() ? "folder" : abbrev_path(folder.mf_name);
        error_message(MSG_WARNING, CATMSG(23934), cmd.c_str(), name.c_str());
        return -1;
    }
    static constexpr CmdOption merge_options[] = {{'N'}};
    const CmdOptions options = parse_cmd_options(argv, merge_options, {.topic = "merge"});
    if (options.done) return *options.done;
    const bool list = !option_given(options, 'N');
    // Index of the first operand, held to argc. Without an operand the command succeeds and does
    // nothing, before the folder's state is checked. Operands after the first are not looked at.
    const int at = static_cast<int>(std::min(options.operands, static_cast<size_t>(argc)));
    if (at >= argc) return 0;
    if (st.engine_flags & EF_SEND_MODE) {
        error_message(MSG_WARNING, "%s", CATMSG(23935));
        return -1;
    }
    if (!(folder.mf_flags & MF_IN_USE)) {
        error_message(MSG_WARNING, "%s", CATMSG(23936));
        return -1;
    }
    if (folder.mf_flags & MF_READONLY) {
        error_message(MSG_WARNING, "%s", CATMSG(23937));
        return -1;
    }
    const std::string& name = argv[static_cast<size_t>(at)];
    ExpandedPath p = expand_path(name);
    if (p.kind == PathKind::error) {
        error_message(MSG_WARNING, "%s: %s", name.c_str(), p.text.c_str());
        return -1;
    }
    if (p.kind == PathKind::directory) {
        error_message(MSG_WARNING, CATMSG(26641), p.text.c_str());
        return -1;
    }
    return mail_report(merge_folder_file(p.text, list));
}

namespace {

constexpr CommandEntry folder_cmd_rows[] = {
    {"folders", ov_folders, 0x0},
    {"merge", ov_merge, 0x0},
    {"undigest", ov_undigest, 0x2},
    {"uudecode", ov_uudecode, 0x2},
};

}  // namespace

// Registers the save commands as well, so they need no call of their own beside this one.
void register_folder_cmds() {
    register_commands(folder_cmd_rows);
    register_save_commands();
}
