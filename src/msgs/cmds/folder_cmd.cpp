/*
 * Folder, open, update and close run through one handler, which tells them apart by the command
 * word. The options are gathered into one request; then each folder name is made a path, matched
 * by name against the open folders, and its file examined before a slot is chosen. Only after the
 * user has confirmed is the folder closed, or loaded by the operations of folder_change.h. The
 * list of open folders and the current folder are shared through folder_state(), so closing or
 * changing one folder affects how the next name of the same command is treated. Registration and
 * the quit hooks are set up by two functions at the end.
 */
#include "msgs/cmds/folder_cmd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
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
#include "shell/cmd_options.h"
#include "shell/cmdtab.h"
#include "shell/delivery.h"
#include "shell/engine_main.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/quit.h"
#include "shell/task.h"

namespace {

// Null is accepted because the scans below pass slot entries and the current folder without
// testing them first.
bool in_use(const msg_folder* f) {
    return f && (f->mf_flags & MF_IN_USE);
}

bool is_mailbox(const std::string& path) {
    // A mailbox path set in the init state wins over mailbox_path(), even when it is empty. The
    // comparison is by text, so another name of the same file does not count as the mailbox.
    const std::optional<std::string>& mailbox = init_state().mailbox_path;
    if (mailbox) return *mailbox == path;
    return path == mailbox_path();
}

// The stat and kind the command goes on with. They need not come from the file: examine_folder
// makes them up for a preserved copy and for an open folder whose file is gone.
struct TreatedStat {
    struct stat st {};
    uint32_t kind = 0;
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
        // A leading # marks a folder name that expand_folder_name resolves. Its failure is
        // reported here, so the caller only has to stop.
        MailValue<std::string> named = expand_folder_name(arg, false);
        if (mail_report(named.result()) != 0) return std::nullopt;
        expanded = std::move(named.value());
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
    // With the working directory /home/u, "work" becomes "/home/u/work". If getcwd fails the name
    // stays as it is, possibly empty, which ov_folder checks for. The buffer is allocated by
    // getcwd and must be freed.
    if (expanded->empty() || (*expanded)[0] != '/') {
        if (char* cwd = getcwd(nullptr, 0)) {
            expanded = std::string(cwd) + "/" + *expanded;
            free(cwd);
        }
    }
    return expanded;
}

}  // namespace

namespace {

// -external has a row under n and another under x, the letters that take_folder_letter turns into
// OF_NO_UPDATE and OF_INDEX. A letter added here needs a case there, or it is refused.
constexpr CmdOption folder_options[] = {
    {'a', false, "-add"},      {'T'},
    {'d', false, "-delete"},   {'s', false, "-shut"},
    {'f', false, "-filter"},   {'F', false, "-nofilter"},
    {'x', false, "-index"},    {'X', false, "-noindex"},
    {'l', false, "-list"},     {'N', false, "-noheaders"},
    {'n', false, "-noupdate"}, {'n', false, "-external"},
    {'x', false, "-external"}, {'w', false, "-watch"},
    {'W', false, "-nowatch"},  {'r', false, "-readonly"},
};

// One run of folder, open, update or close: the command and its options.
struct FolderRequest {
    bool update = false;
    bool closing = false;  // close (or shut) by its name
    int add = 0;           // 2 for open; 1 after -a or -T
    // Holds for the whole command; folder_one works on a copy, so the bits it adds for one folder
    // do not reach the next.
    uint32_t flags = 0;
    // Kept apart from `flags` because folder_one settles OF_READONLY for each folder, from this
    // and from the access to its file.
    bool readonly = false;
    // Set by -x or -X, which need a folder name unless the command updates or closes.
    bool index_letter = false;
    // Also set by "!". Without it, and without a name, folder only shows the status.
    bool any_option = false;
    // Tells -a and -T from the add that open implies: open without a name falls back to folder,
    // while -a without a name is an error.
    bool explicit_add = false;
    int first = 1;  // the index of the first folder name
    int count = 0;  // the words of the command
};

// Takes one option letter; false when it does not go with the command or
// with a letter before it (refused without a word, as the command always
// has).
bool take_folder_letter(FolderRequest& rq, char c) {
    uint32_t& flags = rq.flags;
    switch (c) {
        case 'a':
        case 'T':
            if (rq.update || rq.closing) return false;
            if (c == 'T') flags |= OF_NEVER_UPDATE;
            // The 2 of open is kept, since ov_folder tests for it when no name was given.
            if (!rq.add) rq.add = 1;
            rq.explicit_add = true;
            return true;
        case 'd':
        case 's':
            // open has already set `add`, so open -d is refused here as well.
            if (rq.update || rq.add) return false;
            flags |= OF_CLOSE;
            return true;
        case 'f':
        case 'F':
            if (rq.update || (flags & OF_CLOSE)) return false;
            // The two filter flags exclude each other: the later letter clears the earlier, so -f
            // -F ends with OF_NO_FILTER alone.
            if (c == 'f')
                flags = (flags | OF_FILTER) & ~uint32_t{OF_NO_FILTER};
            else
                flags = (flags | OF_NO_FILTER) & ~uint32_t{OF_FILTER};
            return true;
        case 'x':
        case 'X':
            flags |= c == 'x' ? OF_INDEX : OF_NO_INDEX;
            rq.index_letter = true;
            return true;
        case 'l':
            flags |= OF_LIST;
            return true;
        case 'N':
            if (!fullscreen()) flags |= OF_NO_HEADERS;
            return true;
        case 'n':
            flags |= OF_NO_UPDATE;
            return true;
        case 'w':
            flags = (flags | OF_WATCH) & ~uint32_t{OF_NO_WATCH};
            return true;
        case 'W':
            flags = (flags | OF_NO_WATCH) & ~uint32_t{OF_WATCH};
            return true;
        case 'r':
            rq.readonly = true;
            return true;
        default:
            return false;
    }
}

// The options and the "!" words among them (no update); the status to
// return at once, or nothing.
std::optional<int> read_folder_options(const strvec& argv, FolderRequest& rq) {
    auto at = static_cast<size_t>(1);
    const auto count = static_cast<size_t>(rq.count);
    for (;;) {
        // "!" is no option, so option parsing stops at it and the loop alternates between the two.
        // For "folder ! -N inbox", "!" moves `at` from 1 to 2, parsing -N moves it to 3, and the
        // next round gets no further, so `first` is 3. A word for which is_data holds is not taken
        // as the sign.
        if (at < count && !is_data(argv[at]) && argv[at] == "!") {
            rq.flags |= OF_NO_UPDATE;
            rq.any_option = true;
            ++at;
            continue;
        }
        const CmdOptions parsed = parse_cmd_options(argv, folder_options, {}, at);
        if (parsed.done) return parsed.done;
        for (const GivenOption& g : parsed.given) {
            rq.any_option = true;
            if (!take_folder_letter(rq, g.letter)) return -1;
        }
        // No progress means a folder name or the end was reached; without this test the loop would
        // not end.
        if (parsed.operands <= at) break;
        at = parsed.operands;
    }
    // Parsing sees the whole of argv while `count` is also bounded by argc, so the index is held
    // to `count`.
    rq.first = static_cast<int>(std::min(at, count));
    return std::nullopt;
}

// Without a folder name: the command's own answer (a listing, or -1), or
// nothing when it acts on the current folder, whose name is then `path`.
std::optional<int> without_a_name(const FolderRequest& rq, std::string& path) {
    FolderState& fs = folder_state();
    const bool close_mode = (rq.flags & OF_CLOSE) != 0;
    const bool current_open =
        !current_folder().mf_name.empty() && (current_folder().mf_flags & MF_IN_USE);
    // The bare command comes first, before the test for a current folder, so it answers even when
    // no folder is open.
    if (!rq.update && !rq.any_option && !rq.readonly && !close_mode) {
        if (gui_windows_up()) {
            (void)mail_report(lookup_folder(nullptr, -1, LF_LIST).result());
        } else {
            print_folder_status(false);
        }
        return 0;
    }
    // Lists the open folders in slot order, skipping slots not in use. An update with -l passes by
    // and lists only the current folder, through folder_one.
    if (!rq.update && (rq.flags & OF_LIST)) {
        for (int i = 0; i < open_folder_slots(); ++i)
            if (in_use(fs.open_folders[static_cast<size_t>(i)]))
                print("%s\n", format_folder_title(i, nullptr).c_str());
        return 0;
    }
    if (!current_open) return -1;
    path = current_folder().mf_name;
    return std::nullopt;
}

// The open folder of `path`, or null.
msg_folder* open_folder_of(const std::string& path) {
    for (msg_folder* f : folder_state().open_folders)
        if (in_use(f) && f->mf_name == path) return f;
    return nullptr;
}

// What the file of the folder is: its stat and kind, a missing file of an
// open folder treated as an empty one.  Nothing when the command stops
// here (reported, or declined).
std::optional<TreatedStat> examine_folder(const std::string& path, msg_folder* fld,
                                          const FolderRequest& rq) {
    FolderState& fs = folder_state();
    const bool close_mode = (rq.flags & OF_CLOSE) != 0;
    TreatedStat t;
    // Cleared so that a value found after test_folder comes from this examination and not from an
    // earlier call.
    errno = 0;
    // A preserved copy is described from its own record, since the file at that path may have
    // changed since. Mode 0444 gives no write permission.
    if (fld && (fld->mf_flags & MF_PRESERVED_COPY)) {
        t.st.st_mode = S_IFREG | 0444;
        t.st.st_size = static_cast<off_t>(fld->mf_csize);
        t.kind = fld->mf_type;
    } else {
        t.kind = test_folder(path, &t.st);
    }
    // Saved at once because access() below may overwrite it.
    const int err = errno;
    const bool unreadable = t.kind != FK_MISSING &&
                            !(fld && (fld->mf_flags & MF_PRESERVED_COPY)) &&
                            access(path.c_str(), R_OK) != 0;
    if (!(t.kind == FK_NOT_FOLDER || (t.kind & FK_MISSING) || unreadable)) return t;
    // A missing file with no errno set counts as ENOENT, and an unreadable one as EACCES.
    const int why = t.kind == FK_MISSING ? (err ? err : ENOENT) : (unreadable ? EACCES : err);
    // An open folder can still be closed when its file is gone or unreadable: after a yes, or
    // unasked for a never-update folder, an empty file of mode 0600 owned by the user stands in
    // for it. Any other answer stops the command.
    if (close_mode && fld) {
        errno = why;
        if ((fld->mf_flags & MF_NEVER_UPDATE) ||
            ask_confirm(8, CATMSG(24406), path.c_str(), strerror(why)) == 1) {
            t.st = {};
            t.st.st_mode = S_IFREG | 0600;
            t.st.st_uid = geteuid();
            t.kind = FK_EMPTY;
            return t;
        }
        return std::nullopt;
    }
    if (!fld) {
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
                error_message(MSG_WARNING,
                              "Could not read your mailbox, \"%s\":\n%s\n\nTo define your "
                              "mailbox, use the Setup option on the Orvex\nlogin dialog.  If "
                              "you need additional help, contact your\nsystem administrator.",
                              path.c_str(), strerror(why));
            } else {
                error_message(MSG_SYS_ERROR, CATMSG(24447), path.c_str());
            }
        }
        return std::nullopt;
    }
    // The file of an open, writable folder has vanished: it goes on as an empty file of size 0.
    // Mode 0400 leaves a never-update folder without write permission. An update passes over this
    // without a message. Other troubles of an open folder fall through with the stat as found.
    if (t.kind == FK_MISSING && why == ENOENT && !(fld->mf_flags & MF_READONLY)) {
        t.st = {};
        t.st.st_mode = S_IFREG | ((fld->mf_flags & MF_NEVER_UPDATE) ? 0400 : 0600);
        t.st.st_uid = geteuid();
        t.kind = FK_EMPTY;
        if (!rq.update && !(fld->mf_flags & MF_NEVER_UPDATE)) {
            errno = why;
            error_message(MSG_SYS_ERROR, "%s", abbrev_path(path).c_str());
        }
    }
    return t;
}

// Closes the open folder `fld`; when it was the current one, the folder
// before it (or the one of the lowest slot) becomes current.
int close_one(msg_folder& fld, uint32_t fl, msg_group* group) {
    FolderState& fs = folder_state();
    // Taken before shut_folder, as is the search for the previous folder, because closing may
    // change the shared state they read.
    const bool was_current = fs.current_folder == &fld;
    msg_folder* prev = nullptr;
    if (was_current && !fs.prev_folder_name.empty())
        for (msg_folder* f : fs.open_folders)
            if (in_use(f) && f != &fld && f->mf_name == fs.prev_folder_name) prev = f;
    int result = mail_report(shut_folder(fld, fl, CATMSG(23885)));
    // The read-only bit was settled for the folder just closed and must not carry over to the one
    // that becomes current.
    fl &= ~uint32_t{OF_READONLY};
    if (result >= 0 && was_current) {
        msg_folder* next = prev;
        for (msg_folder* f : fs.open_folders)
            if (!next && in_use(f)) next = f;
        // With no other folder open there is nothing to change to, and the close alone counts as
        // success.
        result = next ? mail_report(change_folder(*next, group, fl | OF_NO_HEADERS)) : 0;
    }
    return result;
}

// The slot a folder that is not open goes to, and the flags of its first
// load; null (reported) when there is none.
msg_folder* slot_for(const std::string& path, const TreatedStat& t, const FolderRequest& rq,
                     uint32_t& fl) {
    FolderState& fs = folder_state();
    msg_folder* fld = nullptr;
    // OF_FRESH goes with a new slot, so open_folder finds nothing there to leave or write back.
    auto fresh_slot = [&](int start) -> msg_folder* {
        fl |= OF_FRESH;
        MailValue<msg_folder*> slot = new_folder_slot(start, t.kind);
        if (mail_report(slot.result()) != 0) return nullptr;
        return slot.value();
    };
    if (rq.add) {
        // The mailbox asks for a slot from 0, other folders from 1. Adding takes a new slot and so
        // leaves the current folder open.
        fld = fresh_slot(is_mailbox(path) ? 0 : 1);
    } else if (rq.update) {
        error_message(MSG_WARNING, CATMSG(23884), path.c_str());
        return nullptr;
    } else if (is_mailbox(path)) {
        fld = fresh_slot(0);
    } else if (fs.current_folder == &fs.empty_folder ||
               (fs.current_folder == &fs.spool_folder && in_use(&fs.spool_folder)) ||
               !in_use(fs.current_folder)) {
        fld = fresh_slot(1);
    } else {
        fld = fs.current_folder;
        if (!in_use(fld)) fl |= OF_FRESH;
    }
    return fld;
}

// Opens, changes to, updates, lists or closes the folder of `path`.
int folder_one(FolderRequest& rq, const std::string& path, msg_group* group) {
    EngineState& st = ov_engine();
    const bool close_mode = (rq.flags & OF_CLOSE) != 0;
    uint32_t fl = rq.flags;
    if (const char* queue = get_var("mail_queue"); queue && *queue) {
        ExpandedPath q = expand_path(queue, IfMissing::accept);
        if (q.kind != PathKind::error && q.text == path) fl |= OF_QUEUE;
    }
    // Done before examine_folder, so that the examination sees the mailbox file as it is after the
    // touch.
    if (!rq.update && !close_mode && get_var("use_pop") && is_mailbox(path)) (void)touch_file(path);

    msg_folder* fld = open_folder_of(path);
    if (close_mode && !fld) return -1;
    if (rq.update && fld && (fld->mf_flags & MF_READONLY)) rq.readonly = true;
    const std::optional<TreatedStat> t = examine_folder(path, fld, rq);
    if (!t) return -1;

    if (rq.readonly || check_access(&t->st, S_IWUSR) != 0)
        fl |= OF_READONLY;
    else
        fl &= ~uint32_t{OF_READONLY};
    if (!rq.add) fl &= ~uint32_t{OF_FRESH};

    // Comes after examine_folder, so a name turned down there gives -1 even with -l. A good folder
    // that is not open prints nothing and gives 0.
    if (fl & OF_LIST) {
        // A named folder that is open is listed by its title.
        if (fld) print("%s\n", format_folder_title(fld->mf_slot, fld).c_str());
        return 0;
    }
    // A folder already open is made current without being loaded again; only update reloads it in
    // its slot.
    if (fld && !rq.update && !close_mode) return mail_report(change_folder(*fld, group, fl));
    if (!fld) {
        fld = slot_for(path, *t, rq, fl);
        if (!fld) return -1;
    }
    // Under EF_NO_REFRESH the slot is treated as fresh, so loading neither leaves nor writes back
    // what it holds.
    if ((st.engine_flags & EF_NO_REFRESH) && !close_mode) fl |= OF_FRESH;
    // Must come before closing or loading: it may add OF_NO_UPDATE to `fl`, which both then obey,
    // and a negative answer leaves the folder untouched.
    const int result = confirm_update(fld, fl, rq.update);
    if (result < 0) return result;
    if (close_mode) return close_one(*fld, fl, group);
    std::string opened = path;
    // The size is that of the treated stat, so an open folder whose file vanished is loaded with
    // size 0.
    return mail_report(
        open_folder(&opened, *fld, group, fl, static_cast<int64_t>(t->st.st_size), rq.update));
}

}  // namespace

int ov_folder(int argc, strvec& argv, msg_group* group) {
    EngineState& st = ov_engine();
    const std::string cmd = argc > 0 && !argv.empty() ? argv[0] : "folder";
    FolderRequest rq;
    rq.update = cmd == "update";
    rq.closing = cmd == "close" || cmd == "shut";
    rq.add = cmd == "open" ? 2 : 0;
    rq.flags = rq.closing ? uint32_t{OF_CLOSE} : 0;
    if ((rq.update || rq.closing) && (st.engine_flags & EF_NO_REFRESH)) return -1;
    if (st.engine_flags & EF_INPUT_PIPED) {
        error_message(MSG_WARNING, CATMSG(23879), cmd.c_str());
        return -1;
    }
    // Bounded by both counts, with a negative argc taken as 0, so the later indexing stays within
    // argv.
    rq.count = static_cast<int>(std::min(argv.size(), static_cast<size_t>(std::max(argc, 0))));
    if (!argv.empty()) {
        // Options are read before the interactive test below, so an answer that ends the command
        // there is given in either mode.
        if (std::optional<int> status = read_folder_options(argv, rq)) return *status;
    }

    const bool close_mode = (rq.flags & OF_CLOSE) != 0;
    if (!(st.engine_flags & EF_INTERACTIVE)) {
        error_message(MSG_WARNING, CATMSG(23880), cmd.c_str());
        return -1;
    }
    const bool has_arg = rq.first < rq.count;
    if (!has_arg && (rq.explicit_add || (rq.index_letter && !rq.update && !close_mode))) {
        error_message(MSG_WARNING, "%s", CATMSG(23881));
        return -1;
    }
    // open without a name acts as folder without one. This must come before the loop, where `add`
    // would otherwise allow further names.
    if (!has_arg && rq.add == 2) rq.add = 0;
    if (rq.update) rq.flags |= OF_NO_HEADERS;
    if (gui_windows_up()) gui_wait_cursor(true);
    int result = 0;
    {
        // The block ends the task before the wait cursor is taken back.
        TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
        for (int arg = rq.first;; ++arg) {
            std::string path;
            if (!has_arg) {
                if (std::optional<int> answer = without_a_name(rq, path)) {
                    result = *answer;
                    break;
                }
            } else {
                std::optional<std::string> p = folder_path(argv[static_cast<size_t>(arg)]);
                if (!p || p->empty()) {
                    result = -1;
                    break;
                }
                path = *p;
            }
            result = folder_one(rq, path, group);
            // The first failure ends the command; folders already handled stay as they are and
            // later names are not tried.
            if (result < 0) break;
            // Only update, open, -a, -T, closing and -l go through several names: "open a b" has
            // count 3 and runs for 1 and 2, while "folder a b" stops after a.
            if (!(rq.update || rq.add || close_mode || (rq.flags & OF_LIST)) || !has_arg ||
                arg + 1 >= rq.count)
                break;
        }
    }
    if (gui_windows_up()) gui_wait_cursor(false);
    return result;
}

namespace {

// All rows share one handler, which goes by argv[0]. A name added here but not tested in ov_folder
// would behave as folder.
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
    // Flags of 0 leave writing back on at quit; `ask` decides whether the user is asked about each
    // folder.
    quit_hooks().update_all_folders = [](const char* text, bool ask) {
        return update_all_folders(0, text, ask);
    };
    quit_hooks().run_mail_check = [](bool) {
        MailValue<int> checked = check_new_mail();
        (void)mail_report(checked.take_result());
        // The answer is the message count of the current folder after the check, not the value the
        // check returned, and it is given even when the check failed.
        return current_folder().mf_group.msg_cnt;
    };
    quit_hooks().add_to_group = [](msg_group& group, int from, int to) {
        // `to` is excluded: from 3 to 5 adds messages 3 and 4.
        for (int n = from; n < to; ++n) (void)msg_group_add(group, n);
    };
    exit_add_cleanup(keep_all_copy_only_messages);
}
