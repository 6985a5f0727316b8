#include "msgs/cmds/folder_cmd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "msgs/cmds/folder_change.h"
#include "msgs/cmds/folder_title.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_keep.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_prompt.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mime/mail_result.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/cparse.h"
#include "shell/delivery.h"
#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/gui_api.h"
#include "shell/help.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/ov_strings.h"
#include "shell/paths.h"
#include "shell/quit.h"
#include "shell/task.h"
#include "shell/tempfile.h"

namespace {

bool in_use(const msg_folder* f) {
    return f && (f->mf_flags & MF_IN_USE);
}

bool is_mailbox(const std::string& path) {
    const std::optional<std::string>& mailbox = init_state().mailbox_path;
    if (mailbox) return *mailbox == path;
    return path == mailbox_path();
}

struct TreatedStat {
    struct stat st {};
    uint32_t kind = 0;
};

constexpr LongOption folder_long_options[] = {
    {"-add", "-a"},       {"-delete", "-d"},   {"-external", "-nx"}, {"-filter", "-f"},
    {"-index", "-x"},     {"-list", "-l"},     {"-nofilter", "-F"},  {"-noindex", "-X"},
    {"-noheaders", "-N"}, {"-noupdate", "-n"}, {"-nowatch", "-W"},   {"-readonly", "-r"},
    {"-shut", "-s"},      {"-watch", "-w"},
};

bool fullscreen() {
    return false;
}

// The folder path of an argument: expanded and made absolute, else the
// argument itself.
// Made absolute by the working directory, not by resolving it: a folder
// that is not there yet is no error of the name.
std::optional<std::string> folder_path(const std::string& arg) {
    std::optional<std::string> expanded;
    if (!arg.empty() && arg[0] == '#') {
        expanded = expand_folder_name(arg, false);
    } else {
        // A name that is not there is judged with the others below.
        ExpandedPath e = expand_path(arg, IfMissing::accept);
        if (e.kind == PathKind::error) {
            error_message(MSG_WARNING, "%s: %s", arg.c_str(), e.text.c_str());
            return std::nullopt;
        }
        expanded = std::move(e.text);
    }
    if (!expanded) return std::nullopt;
    if (expanded->empty() || (*expanded)[0] != '/') {
        if (char* cwd = getcwd(nullptr, 0)) {
            expanded = std::string(cwd) + "/" + *expanded;
            free(cwd);
        }
    }
    return expanded;
}

}  // namespace

int ov_folder(int argc, strvec& argv, msg_group* group) {
    EngineState& st = ov_engine();
    FolderState& fs = folder_state();
    const std::string cmd = argc > 0 && !argv.empty() ? argv[0] : "folder";
    const bool update = cmd == "update";
    const bool closing = cmd == "close" || cmd == "shut";
    int add = cmd == "open" ? 2 : 0;
    uint32_t flags = closing ? uint32_t{OF_CLOSE} : 0;
    if ((update || closing) && (st.engine_flags & EF_NO_REFRESH)) return -1;
    if (st.engine_flags & EF_INPUT_PIPED) {
        error_message(MSG_WARNING, CATMSG(23879), cmd.c_str());
        return -1;
    }

    bool readonly = false;
    bool index_letter = false;
    bool any_option = false;
    bool explicit_add = false;
    const auto count =
        static_cast<int>(std::min(argv.size(), static_cast<size_t>(std::max(argc, 0))));
    int first = 1;
    for (; first < count; ++first) {
        std::string word = argv[static_cast<size_t>(first)];
        if (word == "!") {
            flags |= OF_NO_UPDATE;
            any_option = true;
            continue;
        }
        if (word.size() < 2 || word[0] != '-') break;
        map_long_options(word, folder_long_options);
        any_option = true;
        for (size_t k = 1; k < word.size(); ++k) {
            const char c = word[k];
            bool rest_ignored = false;
            switch (c) {
                case 'a':
                case 'T':
                    if (update || closing) return -1;
                    if (c == 'T') flags |= OF_NEVER_UPDATE;
                    if (!add) add = 1;
                    explicit_add = true;
                    rest_ignored = c == 'a';
                    break;
                case 'd':
                case 's':
                    if (update || add) return -1;
                    flags |= OF_CLOSE;
                    rest_ignored = true;
                    break;
                case 'f':
                case 'F':
                    if (update || (flags & OF_CLOSE)) return -1;
                    if (c == 'f')
                        flags = (flags | OF_FILTER) & ~uint32_t{OF_NO_FILTER};
                    else
                        flags = (flags | OF_NO_FILTER) & ~uint32_t{OF_FILTER};
                    break;
                case 'x':
                    flags |= OF_INDEX;
                    index_letter = true;
                    break;
                case 'X':
                    flags |= OF_NO_INDEX;
                    index_letter = true;
                    break;
                case 'l':
                    flags |= OF_LIST;
                    rest_ignored = true;
                    break;
                case 'N':
                    if (!fullscreen()) flags |= OF_NO_HEADERS;
                    break;
                case 'n':
                    flags |= OF_NO_UPDATE;
                    break;
                case 'w':
                    flags = (flags | OF_WATCH) & ~uint32_t{OF_NO_WATCH};
                    break;
                case 'W':
                    flags = (flags | OF_NO_WATCH) & ~uint32_t{OF_WATCH};
                    break;
                case 'r':
                    readonly = true;
                    break;
                case '?':
                    return print_help(0, "folder", command_help_file());
                default:
                    return -1;
            }
            if (rest_ignored) break;
        }
    }
    const bool close_mode = (flags & OF_CLOSE) != 0;
    if (!(st.engine_flags & EF_INTERACTIVE)) {
        error_message(MSG_WARNING, CATMSG(23880), cmd.c_str());
        return -1;
    }
    const bool has_arg = first < count;
    if (!has_arg && (explicit_add || (index_letter && !update && !close_mode))) {
        error_message(MSG_WARNING, "%s", CATMSG(23881));
        return -1;
    }
    if (!has_arg && add == 2) add = 0;
    if (update) flags |= OF_NO_HEADERS;
    if (st.gui_mode > 1) gui_wait_cursor(true);
    int result = 0;
    {
        TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
        for (int arg = first;; ++arg) {
            uint32_t fl = flags;
            std::string path;
            if (!has_arg) {
                if (update) {
                    if (current_folder().mf_name.empty() ||
                        !(current_folder().mf_flags & MF_IN_USE)) {
                        result = -1;
                        break;
                    }
                    path = current_folder().mf_name;
                } else if (!any_option && !readonly && !close_mode) {
                    if (st.gui_mode > 1) {
                        (void)lookup_folder(nullptr, -1, LF_LIST);
                    } else {
                        print_folder_status(false);
                    }
                    result = 0;
                    break;
                } else if (fl & OF_LIST) {
                    for (int i = 0; i < open_folder_slots(); ++i)
                        if (in_use(fs.open_folders[static_cast<size_t>(i)]))
                            print("%s\n", format_folder_title(i, nullptr).c_str());
                    result = 0;
                    break;
                } else {
                    if (current_folder().mf_name.empty() ||
                        !(current_folder().mf_flags & MF_IN_USE)) {
                        result = -1;
                        break;
                    }
                    path = current_folder().mf_name;
                }
            } else {
                std::optional<std::string> p = folder_path(argv[static_cast<size_t>(arg)]);
                if (!p || p->empty()) {
                    result = -1;
                    break;
                }
                path = *p;
            }

            if (const char* queue = get_var("mail_queue"); queue && *queue) {
                ExpandedPath q = expand_path(queue, IfMissing::accept);
                if (q.kind != PathKind::error && q.text == path) fl |= OF_QUEUE;
            }
            if (!update && !close_mode && get_var("use_pop") && is_mailbox(path))
                (void)touch_file(path);

            msg_folder* fld = nullptr;
            for (msg_folder* f : fs.open_folders)
                if (in_use(f) && f->mf_name == path) {
                    fld = f;
                    break;
                }
            if (close_mode && !fld) {
                result = -1;
                break;
            }
            if (update && fld && (fld->mf_flags & MF_READONLY)) readonly = true;

            TreatedStat t;
            errno = 0;
            if (fld && (fld->mf_flags & MF_PRESERVED_COPY)) {
                t.st.st_mode = S_IFREG | 0444;
                t.st.st_size = static_cast<off_t>(fld->mf_csize);
                t.kind = fld->mf_type;
            } else {
                t.kind = test_folder(path, &t.st);
            }
            const int err = errno;
            const bool unreadable = t.kind != FK_MISSING &&
                                    !(fld && (fld->mf_flags & MF_PRESERVED_COPY)) &&
                                    access(path.c_str(), R_OK) != 0;
            if (t.kind == FK_NOT_FOLDER || (t.kind & FK_MISSING) || unreadable) {
                const int why =
                    t.kind == FK_MISSING ? (err ? err : ENOENT) : (unreadable ? EACCES : err);
                if (close_mode && fld) {
                    errno = why;
                    if ((fld->mf_flags & MF_NEVER_UPDATE) ||
                        ask_confirm(8, CATMSG(24406), path.c_str(), strerror(why)) == 1) {
                        t.st = {};
                        t.st.st_mode = S_IFREG | 0600;
                        t.st.st_uid = geteuid();
                        t.kind = FK_EMPTY;
                    } else {
                        result = -1;
                        break;
                    }
                } else if (!fld) {
                    if (!close_mode) {
                        errno = why;
                        if (t.kind == FK_NOT_FOLDER && !unreadable) {
                            error_message(MSG_WARNING, CATMSG(23883), path.c_str());
                        } else if (!is_mailbox(path)) {
                            error_message(MSG_SYS_ERROR, CATMSG(24309), path.c_str());
                        } else if (why == ENOENT && fs.current_folder == &fs.empty_folder) {
                            // No system mailbox yet at the start is no mail:
                            // the engine stays in the empty folder.
                        } else if (why == ENOENT) {
                            error_message(
                                MSG_WARNING,
                                "Could not read your mailbox, \"%s\":\n%s\n\nTo define your "
                                "mailbox, use the Setup option on the Orvex\nlogin dialog.  If "
                                "you need additional help, contact your\nsystem administrator.",
                                path.c_str(), strerror(why));
                        } else {
                            error_message(MSG_SYS_ERROR, CATMSG(24447), path.c_str());
                        }
                    }
                    result = -1;
                    break;
                } else if (t.kind == FK_MISSING && why == ENOENT &&
                           !(fld->mf_flags & MF_READONLY)) {
                    t.st = {};
                    t.st.st_mode = S_IFREG | ((fld->mf_flags & MF_NEVER_UPDATE) ? 0400 : 0600);
                    t.st.st_uid = geteuid();
                    t.kind = FK_EMPTY;
                    if (!update && !(fld->mf_flags & MF_NEVER_UPDATE)) {
                        errno = why;
                        error_message(MSG_SYS_ERROR, "%s", abbrev_path(path).c_str());
                    }
                }
            }

            if (readonly || check_access(&t.st, S_IWUSR) != 0)
                fl |= OF_READONLY;
            else
                fl &= ~uint32_t{OF_READONLY};
            if (!add) fl &= ~uint32_t{OF_FRESH};

            if (fl & OF_LIST) {
                // A named folder that is open is listed by its title.
                if (fld) print("%s\n", format_folder_title(fld->mf_slot, fld).c_str());
                result = 0;
            } else if (fld && !update && !close_mode) {
                result = mail_report(change_folder(*fld, group, fl));
            } else {
                if (!fld) {
                    if (add) {
                        fld = new_folder_slot(is_mailbox(path) ? 0 : 1, t.kind);
                        fl |= OF_FRESH;
                    } else if (update) {
                        error_message(MSG_WARNING, CATMSG(23884), path.c_str());
                        result = -1;
                        break;
                    } else if (is_mailbox(path)) {
                        fld = new_folder_slot(0, t.kind);
                        fl |= OF_FRESH;
                    } else if (fs.current_folder == &fs.empty_folder ||
                               (fs.current_folder == &fs.spool_folder &&
                                in_use(&fs.spool_folder)) ||
                               !in_use(fs.current_folder)) {
                        fld = new_folder_slot(1, t.kind);
                        fl |= OF_FRESH;
                    } else {
                        fld = fs.current_folder;
                        if (!in_use(fld)) fl |= OF_FRESH;
                    }
                    if (!fld) {
                        result = -1;
                        break;
                    }
                }
                if ((st.engine_flags & EF_NO_REFRESH) && !close_mode) fl |= OF_FRESH;
                result = confirm_update(fld, fl, update);
                if (result < 0) break;
                if (close_mode) {
                    const bool was_current = fs.current_folder == fld;
                    msg_folder* prev = nullptr;
                    if (was_current && !fs.prev_folder_name.empty())
                        for (msg_folder* f : fs.open_folders)
                            if (in_use(f) && f != fld && f->mf_name == fs.prev_folder_name)
                                prev = f;
                    result = mail_report(shut_folder(*fld, fl, CATMSG(23885)));
                    fl &= ~uint32_t{OF_READONLY};
                    if (result >= 0 && was_current) {
                        msg_folder* next = prev;
                        for (msg_folder* f : fs.open_folders)
                            if (!next && in_use(f)) next = f;
                        if (next)
                            result = mail_report(change_folder(*next, group, fl | OF_NO_HEADERS));
                        else
                            result = 0;
                    }
                } else {
                    result = mail_report(open_folder(&path, *fld, group, fl,
                                                     static_cast<int64_t>(t.st.st_size), update));
                }
            }
            if (result < 0) break;
            if (!(update || add || close_mode || (fl & OF_LIST)) || !has_arg || arg + 1 >= count)
                break;
        }
    }
    if (st.gui_mode > 1) gui_wait_cursor(false);
    return result;
}

namespace {

constexpr CommandEntry folder_cmd_rows[] = {
    {"folder", ov_folder, 0},
    {"open", ov_folder, 0},
    {"update", ov_folder, 0},
    {"close", ov_folder, 0},
};

}  // namespace

void register_folder_cmd_commands() {
    register_commands(folder_cmd_rows);
    register_folder_open_commands();
}

void install_folder_cmd_seams() {
    install_folder_open_seams();
    quit_hooks().update_all_folders = [](const char* text, bool ask) {
        return update_all_folders(0, text, ask);
    };
    quit_hooks().run_mail_check = [](bool) {
        MailValue<int> checked = check_new_mail();
        (void)mail_report(checked.take_result());
        return current_folder().mf_group.msg_cnt;
    };
    quit_hooks().add_to_group = [](msg_group& group, int from, int to) {
        for (int n = from; n < to; ++n) (void)msg_group_add(group, n);
    };
    exit_add_cleanup(keep_all_copy_only_messages);
}
