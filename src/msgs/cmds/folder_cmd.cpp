#include "msgs/cmds/folder_cmd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "msgs/cmds/filter_run.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_keep.h"
#include "msgs/folder/folder_load.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_prompt.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/folder_write.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/msg_group.h"
#include "shell/cmdline.h"
#include "shell/cmd_options.h"
#include "shell/cmdtab.h"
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

struct FolderCmdState {
    FolderCmdSeams seams;
};

FolderCmdState& cmd_state() {
    return ov_state<FolderCmdState>();
}

bool in_use(const msg_folder* f) {
    return f && (f->mf_flags & MF_IN_USE);
}

bool is_mailbox(const std::string& path) {
    const std::optional<std::string>& mailbox = init_state().mailbox_path;
    if (mailbox) return *mailbox == path;
    return path == mailbox_path();
}

bool is_spool(const msg_folder& f) {
    return &f == &folder_state().spool_folder;
}

std::string display_name(const std::string& path) {
    return folder_display_name(path);
}

// The identity of a file, to tell whether a write-back replaced it.
struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {0, 0};
    bool operator==(const FileId& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileId file_id(const std::string& path) {
    FileId id;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return id;
    id = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    return id;
}

// Leaves a folder's messages and file, as a folder being left or a failed
// open does.
void release_messages(msg_folder& f) {
    msg_folder* was = folder_state().current_folder;
    folder_state().current_folder = &f;
    reset_msg_array();
    folder_state().current_folder = was;
    if (f.mf_fd >= 0) (void)::close(f.mf_fd);
    f.mf_fd = -1;
}

// Undoes a failed open: the slot gives up what it got and the folder that
// was current before is current again.
void undo_open(msg_folder& f, msg_folder* was_current) {
    release_messages(f);
    f.newest_msg = 0;
    if (!f.mf_tmpname.empty() && !(f.mf_flags & MF_READONLY)) {
        (void)remove_tmp_file(f.mf_tmpname);
        f.mf_tmpname.clear();
    }
    forget_folder_copy(f);
    f.mf_flags &= ~(MF_IN_USE | MF_BUSY);
    f.mf_name.clear();
    folder_state().current_folder = was_current;
    ov_engine().engine_flags &= ~EF_IN_LIST;
}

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

FolderCmdSeams& folder_cmd_seams() {
    return cmd_state().seams;
}

std::string folder_label(const msg_folder& fld) {
    if (&fld == &folder_state().spool_folder) return spool_display_name();
    if (fld.mf_flags & MF_NEVER_UPDATE) return static_format(CATMSG(24407), fld.mf_slot);
    if (fld.mf_name.empty()) return {};
    return abbrev_path(fld.mf_name);
}

int confirm_update(msg_folder* fld, uint32_t& flags, bool is_update) {
    if (flags & (OF_NO_UPDATE | OF_FRESH)) return 0;
    const bool closing = (flags & OF_CLOSE) != 0;
    if (!is_update && !closing) fld = &current_folder();
    if (!fld || !(fld->mf_flags & MF_IN_USE) || !(fld->mf_flags & MF_NEEDS_UPDATE)) return 0;
    const char* verify = get_var("verify");
    bool ask = verify && lists_intersect(verify, "update", "\t ,") &&
               !(is_spool(*fld) && !is_update && !closing);
    if (closing && var_has_word("verify", "close")) ask = true;
    if (!ask) return 0;
    int answer = ask_confirm(1, CATMSG(23875), display_name(fld->mf_name).c_str());
    if (answer == 2 && !is_update) {
        flags |= OF_NO_UPDATE;
        answer = ask_confirm(5, CATMSG(23876), closing ? CATMSG(23877) : CATMSG(23878));
    }
    return answer == 1 ? 0 : -1;
}

int change_folder(msg_folder& fld, msg_group* group, uint32_t flags) {
    FolderState& fs = folder_state();
    EngineState& st = ov_engine();
    if (fs.current_folder != &fld) {
        if (fld.mf_name.empty()) return -1;
        if (!fs.current_folder->mf_name.empty()) fs.prev_folder_name = fs.current_folder->mf_name;
        fs.current_folder = &fld;
    }
    if ((flags & OF_READONLY) && !(fld.mf_flags & (MF_READONLY | MF_KEEP_READONLY))) {
        if (ask_confirm(6, CATMSG(23898), abbrev_path(fld.mf_name).c_str()) == 1)
            fld.mf_flags |= MF_KEEP_READONLY;
    }
    if (flags & OF_WATCH)
        fld.mf_flags &= ~MF_UNWATCHED;
    else if (flags & OF_NO_WATCH)
        fld.mf_flags |= MF_UNWATCHED;
    const FolderCmdSeams& seams = cmd_state().seams;
    if (st.gui_mode == 0 && fld.mf_group.msg_cnt > 0 && !(flags & OF_NO_HEADERS) &&
        !(st.engine_flags & EF_OUTPUT_PIPED) && seams.show_headers)
        seams.show_headers(fld.mf_group.mg_current + 1);
    (void)check_new_mail();
    fld.mf_flags &= ~MF_BUSY;
    if (group) {
        msg_group_clear(*group);
        (void)msg_group_resize(*group, fld.mf_group.msg_cnt);
        if (st.engine_flags & EF_OUTPUT_PIPED)
            for (int i = 0; i < fld.mf_group.msg_cnt; ++i) (void)msg_group_add(*group, i);
    }
    return 0;
}

int leave_folder(bool is_update, const char* text) {
    msg_folder& cur = current_folder();
    if (cur.mf_orig) return 0;
    TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
    while (msg_folder* copy = cur.mf_copy) {
        int answer = 1;
        if (text)
            answer =
                ask_confirm(2, CATMSG(23905), display_name(cur.mf_name).c_str(), copy->mf_slot);
        uint32_t flags = OF_NO_UPDATE;
        if (answer == 2) {
            if (ask_confirm(7, CATMSG(23906), abbrev_path(copy->mf_name).c_str()) != 1) return -1;
            struct stat st {};
            if (lstat(copy->mf_name.c_str(), &st) == 0) {
                if (ask_confirm(8, CATMSG(23907), abbrev_path(copy->mf_name).c_str()) != 1)
                    return -1;
                if (unlink(copy->mf_name.c_str()) != 0) {
                    error_message(MSG_SYS_ERROR, CATMSG(23805), copy->mf_name.c_str());
                    return -1;
                }
            }
            copy->mf_flags &= ~(MF_READONLY | MF_PRESERVED_COPY);
            copy->mf_flags |= MF_NEEDS_UPDATE;
            flags = 0;
        } else if (answer != 1) {
            return -1;
        }
        (void)is_update;
        msg_folder& keep_current = cur;
        if (shut_folder(*copy, flags, text ? CATMSG(23909) : nullptr) < 0) return -1;
        folder_state().current_folder = &keep_current;
        if (cur.mf_copy == copy) unlink_copy(*copy);
    }
    return 0;
}

int open_folder(const std::string* path, msg_folder& fld, msg_group* group, uint32_t flags,
                int64_t size, bool is_update) {
    FolderState& fs = folder_state();
    EngineState& st = ov_engine();
    const bool closing = (flags & OF_CLOSE) != 0;
    const char* progress = is_update ? CATMSG(23886) : CATMSG(23887);
    msg_folder* was_current = fs.current_folder;

    if (path && !(current_folder().mf_flags & MF_READONLY) && !(flags & OF_NO_UPDATE)) {
        for (int i = 0; i < fld.mf_group.msg_cnt; ++i) {
            if (fld.mf_msgs[static_cast<size_t>(i)].m_flags & MSG_MUST_STAY) {
                error_message(MSG_WARNING, "%s", CATMSG(23888));
                return -1;
            }
        }
    }
    if (is_update) {
        if (fld.mf_flags & MF_LOCKED) return -1;
        fs.current_folder = &fld;
        if ((fld.mf_flags & MF_PRESERVED_COPY) && (fld.mf_flags & MF_NEEDS_UPDATE) && !closing) {
            error_message(MSG_WARNING, "%s", CATMSG(23889));
            return -1;
        }
    }
    if (is_update || closing) {
        const char* text = ((flags & OF_NO_UPDATE) && !(st.engine_flags & EF_WARNING)) ? nullptr
                           : closing && path ? path->c_str()
                                             : progress;
        msg_folder* keep = fs.current_folder;
        fs.current_folder = &fld;
        const int left = leave_folder(is_update, text);
        fs.current_folder = keep;
        if (left < 0) return -1;
    }

    if (flags & OF_NO_INDEX) {
        fld.mf_flags |= MF_NO_INDEX;
        if (is_update && !(fld.mf_flags & MF_READONLY) && (fld.mf_flags & MF_INDEX))
            fld.mf_flags |= MF_NEEDS_UPDATE;
        fld.mf_flags &= ~(MF_WRITE_INDEX | MF_INDEX);
    } else {
        fld.mf_flags &= ~MF_NO_INDEX;
    }

    int64_t keep_current_msg = -1;
    if (!(flags & OF_FRESH)) {
        if (fld.mf_name.empty() || (fld.mf_flags & MF_LOCKED)) return -1;
        if (!is_update && (fld.mf_flags & MF_NEVER_UPDATE)) flags |= OF_NO_UPDATE;
        if (flags & OF_NO_UPDATE) fld.mf_flags &= ~(MF_NEEDS_UPDATE | MF_WRITE_INDEX);
        if (((flags & OF_INDEX) && !(flags & OF_NO_INDEX)) ||
            ((fld.mf_flags & MF_READONLY) && (fld.mf_flags & MF_INDEX) &&
             (fld.mf_flags & MF_NEEDS_UPDATE) && !(flags & OF_NO_INDEX)))
            fld.mf_flags |= MF_WRITE_INDEX;
        else if (fld.mf_flags & MF_READONLY)
            fld.mf_flags &= ~MF_NEEDS_UPDATE;
        if (!(flags & (OF_NO_UPDATE | OF_NO_INDEX))) {
            const char* index_size = get_var("index_size");
            const long limit = index_size ? strtol(index_size, nullptr, 10) : -1;
            const int live = fld.mf_group.msg_cnt - fld.mf_deleted;
            if (!(fld.mf_flags & MF_READONLY) &&
                ((flags & OF_INDEX) || (index_size && limit >= 0 && limit < live / 10))) {
                if (!(fld.mf_flags & MF_INDEX)) fld.mf_flags |= MF_NEEDS_UPDATE;
                fld.mf_flags |= MF_INDEX;
            }
            if ((fld.mf_flags & MF_NEEDS_UPDATE) || (flags & OF_INDEX))
                fld.mf_flags |= MF_WRITE_INDEX;
        }

        // Written back from the folder's own point of view: it is current
        // while it is written.
        msg_folder* keep = fs.current_folder;
        fs.current_folder = &fld;
        int written = UPDATE_WRITTEN;
        if (!(flags & OF_NO_UPDATE)) {
            const FileId before = file_id(fld.mf_name);
            written = update_folder(closing && path ? path->c_str() : progress, !is_update);
            // A folder left without its file being written (refused, or
            // nothing to write) may still hold what only its copy has.
            if (written > 0 && !(fld.mf_flags & MF_READONLY) && file_id(fld.mf_name) == before)
                (void)keep_copy_only_messages(fld);
        } else if (!(fld.mf_flags & MF_READONLY)) {
            (void)keep_copy_only_messages(fld);
        }
        fs.current_folder = keep;
        if (written == 0) return -1;
        fld.mf_flags &= ~MF_LOAD_ERRORS;
        if (is_update && written == UPDATE_INDEX_ONLY) return 0;
        keep_current_msg = fld.mf_group.mg_current;

        release_messages(fld);
        size = 0;
        if (is_spool(fld)) fld.mf_stamp = FileStamp{};
        fld.mf_flags &= ~MF_NEW_MAIL;
        fld.mf_flags |= MF_BUSY;
    }
    if (!path || closing) return 0;
    // The kind of what is loaded now (the folder left had its own).
    if (!(fld.mf_flags & MF_PRESERVED_COPY)) {
        struct stat now {};
        const uint32_t kind = test_folder(*path, &now);
        if (kind != FK_MISSING || !is_update) fld.mf_type = kind;
    }

    st.engine_flags |= EF_IN_LIST;
    st.engine_flags &= ~EF_PRINTED;
    if (!is_update) {
        const std::string& name = was_current->mf_name.empty() ? *path : was_current->mf_name;
        if (name != *path || fs.prev_folder_name.empty()) fs.prev_folder_name = name;
    }
    fs.current_folder = &fld;
    fld.mf_flags |= MF_BUSY | MF_IN_USE;
    fld.mf_name = *path;
    if (flags & OF_READONLY)
        fld.mf_flags |= MF_READONLY;
    else
        fld.mf_flags &= ~MF_READONLY;
    if (flags & OF_NEVER_UPDATE) fld.mf_flags |= MF_NEVER_UPDATE;
    if (flags & OF_QUEUE) fld.mf_flags |= MF_QUEUE;
    if (flags & OF_NO_INDEX) {
        fld.mf_flags |= MF_NO_INDEX;
        fld.mf_flags &= ~(MF_WRITE_INDEX | MF_INDEX);
    } else {
        fld.mf_flags &= ~MF_NO_INDEX;
        if (flags & OF_INDEX) fld.mf_flags |= MF_INDEX;
    }

    const bool dir = is_dir_kind(fld.mf_type);
    if (!(fld.mf_flags & MF_READONLY) || dir) {
        if (!fld.mf_tmpname.empty()) {
            // A fresh copy for the reload: what the old one held was written
            // back or kept aside above.
            const int fd =
                open(fld.mf_tmpname.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                error_message(MSG_SYS_ERROR, CATMSG(23891), fld.mf_tmpname.c_str());
                (void)remove_tmp_file(fld.mf_tmpname);
                fld.mf_tmpname.clear();
            } else {
                (void)::close(fd);
            }
        }
        if (fld.mf_tmpname.empty()) {
            std::optional<std::string> copy = tmp_file_name("fld");
            if (!copy) {
                error_message(MSG_SYS_ERROR, CATMSG(23641));
                undo_open(fld, was_current);
                return -1;
            }
            fld.mf_tmpname = *copy;
        }
    } else if (!fld.mf_tmpname.empty()) {
        (void)remove_tmp_file(fld.mf_tmpname);
        fld.mf_tmpname.clear();
    }

    st.engine_flags &= ~EF_IN_LIST;
    fld.mf_flags &= ~(MF_NEEDS_UPDATE | MF_WRITE_INDEX);
    if (!dir) fld.mf_csize = 0;
    (void)size;
    // An empty file is loaded too: the load stamps it, so that mail that
    // arrives later is new mail, not a rewrite.
    if (fld.mf_type != FK_MISSING) {
        const int loaded = load_folder(fld, *path, LOAD_FOLDER, 0, nullptr);
        if (loaded < 0) {
            undo_open(fld, was_current);
            return -1;
        }
        // A load that made the folder read-only for its warnings has said
        // so itself.
        if (loaded == 0) {
            fld.mf_flags |= MF_LOAD_ERRORS;
            if (st.gui_mode > 1)
                error_message(MSG_ERROR, CATMSG(23892), fld.mf_name.c_str());
            else
                error_message(MSG_PLAIN, CATMSG(23893), fld.mf_name.c_str());
        }
    }
    mark_folder_copy(fld);

    if (is_update && keep_current_msg >= 0)
        fld.mf_group.mg_current = static_cast<int>(keep_current_msg);
    fld.mf_flags |= MF_IN_USE;
    const int count = fld.mf_group.msg_cnt;
    fld.newest_msg = count;
    if (!(is_update && fld.mf_group.mg_current >= 0 && fld.mf_group.mg_current < count))
        fld.mf_group.mg_current = count > 0 ? 0 : -1;

    const char* index_size = get_var("index_size");
    if ((fld.mf_flags & MF_READONLY) && !(fld.mf_flags & MF_INDEX) &&
        ((index_size && strtol(index_size, nullptr, 10) >= 0 &&
          strtol(index_size, nullptr, 10) <= count / 10) ||
         access(path->c_str(), W_OK) != 0))
        fld.mf_flags |= MF_INDEX;

    if (!is_update && (flags & OF_FILTER) && !(flags & OF_NO_FILTER))
        run_filters("*", nullptr, FilterListId::filters);
    if (!is_update && is_spool(fld) && count > 1) {
        if (const char* sort = get_var("sort"); sort && find_command("sort")) {
            const uint32_t saved = fld.mf_flags;
            fld.mf_flags |= MF_SORTING;
            (void)cmd_line("sort " + std::string(sort).substr(0, 58), nullptr);
            fld.mf_flags = saved;
            fld.mf_group.mg_current = 0;
        }
    }

    int found = -1;
    bool all_old = true;
    for (int i = 0; i < count; ++i)
        if (!(fld.mf_msgs[static_cast<size_t>(i)].m_flags & OLD)) {
            all_old = false;
            found = i;
            break;
        }
    if (all_old) {
        fld.mf_flags &= ~MF_NEW_MAIL;
        if (!is_update)
            for (int i = 0; i < count; ++i)
                if (fld.mf_msgs[static_cast<size_t>(i)].m_flags & UNREAD) {
                    found = i;
                    break;
                }
    } else {
        fld.mf_flags |= MF_NEW_MAIL;
        if (st.gui_mode > 1 && !var_has_word("quiet", "newmail")) gui_bell();
    }
    if (count > 0 && (!is_update || fld.mf_group.mg_current < 0))
        fld.mf_group.mg_current = found >= 0 ? found : 0;
    return change_folder(current_folder(), group, flags);
}

int shut_folder(msg_folder& fld, uint32_t flags, const char* text) {
    FolderState& fs = folder_state();
    if (!(fld.mf_flags & MF_IN_USE)) return 0;
    msg_folder* was_current = fs.current_folder;
    fs.current_folder = &fld;
    flags |= OF_CLOSE;
    const int r = open_folder(nullptr, fld, nullptr, flags, fld.mf_csize, false);
    if (r >= 0) {
        if (!fld.mf_tmpname.empty()) {
            if (remove_tmp_file(fld.mf_tmpname) != 0 && !text)
                error_message(MSG_SYS_ERROR, CATMSG(23921), fld.mf_tmpname.c_str());
        }
        if (was_current == &fld && !(flags & OF_KEEP_PREV)) fs.prev_folder_name = fld.mf_name;
        release_messages(fld);
        fld.mf_name.clear();
        fld.mf_tmpname.clear();
        fld.mf_flags &= ~(MF_IN_USE | MF_BUSY);
        forget_folder_copy(fld);
        if (fld.mf_orig) unlink_copy(fld);
    }
    if (was_current != &fld) fs.current_folder = was_current;
    return r < 0 ? -1 : 0;
}

int update_all_folders(uint32_t flags, const char* text, bool ask) {
    FolderState& fs = folder_state();
    if (flags & OF_NO_UPDATE) ask = false;
    flags |= OF_NO_HEADERS;
    int stopped_at = -1;
    for (int i = open_folder_slots() - 1; i >= 0; --i) {
        msg_folder* f = fs.open_folders[static_cast<size_t>(i)];
        if (!in_use(f) || (f->mf_flags & MF_PRESERVED_COPY)) continue;
        if (!(f->mf_flags & MF_NEVER_UPDATE)) {
            if (ask && (f->mf_flags & MF_NEEDS_UPDATE) &&
                !(f->mf_flags & (MF_READONLY | MF_KEEP_READONLY))) {
                const int answer = ask_confirm(5, CATMSG(23922), abbrev_path(f->mf_name).c_str());
                if (answer == 4) {
                    stopped_at = i;
                    break;
                }
                if (answer == 2) continue;
            } else if (!ask && (flags & OF_READONLY)) {
                f->mf_flags |= MF_READONLY | MF_INDEX;
            }
        }
        if (shut_folder(*f, flags, text) < 0 && (ask || text)) {
            stopped_at = i;
            break;
        }
    }
    if (stopped_at < 0) return 1;
    msg_folder* next = nullptr;
    if (in_use(fs.current_folder)) next = fs.open_folders[static_cast<size_t>(stopped_at)];
    if (!in_use(next)) {
        next = nullptr;
        for (msg_folder* f : fs.open_folders)
            if (in_use(f)) {
                next = f;
                break;
            }
    }
    if (next) {
        (void)change_folder(*next, nullptr, OF_NO_HEADERS);
        if (text) print(CATMSG(23923), abbrev_path(next->mf_name).c_str());
    }
    return 0;
}

void save_status_index() {
    FolderState& fs = folder_state();
    msg_folder& f = current_folder();
    if (f.mf_flags & MF_READONLY) {
        reset_msg_array();
        if (f.mf_fd >= 0) (void)::close(f.mf_fd);
        f.mf_fd = -1;
        return;
    }
    const FolderCmdSeams& seams = cmd_state().seams;
    if (!seams.write_index || seams.write_index() != 0) {
        errno = errno ? errno : EIO;
        error_message(MSG_SYS_ERROR, "Cannot write index file to preserve status");
    }
    msg_folder* copy = nullptr;
    {
        // The new slot must not take the folder's own: it stays in use.
        copy = new_folder_slot(1, f.mf_type);
    }
    if (!copy) {
        print(CATMSG(23903), f.mf_name.c_str(), strerror(errno ? errno : ENFILE));
    } else {
        const int slot = copy->mf_slot;
        copy->mf_type = f.mf_type;
        copy->mf_stamp = f.mf_stamp;
        copy->mf_csize = f.mf_csize;
        copy->mf_tmpname = f.mf_tmpname;
        copy->mf_fd = f.mf_fd;
        copy->mf_flags = f.mf_flags | MF_READONLY | MF_PRESERVED_COPY | MF_IN_USE;
        copy->mf_msgs.swap(f.mf_msgs);
        std::swap(copy->mf_group, f.mf_group);
        copy->newest_msg = f.newest_msg;
        std::string dir = ".";
        if (std::optional<std::string> d = ensure_dir("+", false)) dir = *d;
        const std::string base = f.mf_name.substr(f.mf_name.rfind('/') + 1);
        copy->mf_name = dir + "/" + base.substr(0, 10) + "." + static_format("%03d", slot);
        copy->mf_orig = &f;
        copy->mf_copy = f.mf_copy;
        f.mf_copy = copy;
        move_folder_copy_mark(f, *copy);
        f.mf_fd = -1;
        f.mf_tmpname.clear();
        f.mf_msgs.clear();
        print(CATMSG(23902), slot);
    }
    fs.current_folder = &f;
    if (f.mf_tmpname.empty()) {
        std::optional<std::string> fresh = tmp_file_name("fld");
        if (!fresh) {
            error_message(MSG_SYS_FATAL, CATMSG(23641));
            return;
        }
        f.mf_tmpname = *fresh;
    } else {
        const int fd = open(f.mf_tmpname.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) (void)::close(fd);
    }
    if (f.mf_fd >= 0) (void)::close(f.mf_fd);
    f.mf_fd = -1;
    f.mf_csize = 0;
    reset_msg_array();
}

std::string format_folder_title(int index, msg_folder* fld) {
    FolderState& fs = folder_state();
    auto absent = [&](int i) {
        return static_format("[%d]  %s", i, i == 0 ? CATMSG(23910) : CATMSG(23911));
    };
    if (index >= 0 && !fld) {
        if (index >= open_folder_slots() || !fs.open_folders[static_cast<size_t>(index)])
            return absent(index);
        fld = fs.open_folders[static_cast<size_t>(index)];
    }
    if (!fld) return "Internal error";
    int slot = -1;
    if (index >= 0 && index < open_folder_slots() &&
        fs.open_folders[static_cast<size_t>(index)] == fld)
        slot = index;
    for (int i = 0; slot < 0 && i < open_folder_slots(); ++i)
        if (fs.open_folders[static_cast<size_t>(i)] == fld) slot = i;
    fld->mf_new = fld->mf_unread = fld->mf_deleted = 0;
    if (slot < 0) {
        if (fld == &fs.spool_folder || fld == &fs.empty_folder) return CATMSG(23912);
        return "Internal error";
    }
    if (!(fld->mf_flags & MF_IN_USE)) return absent(slot);
    bool arrived = false;
    for (int i = 0; i < fld->mf_group.msg_cnt; ++i) {
        const uint32_t m = fld->mf_msgs[static_cast<size_t>(i)].m_flags;
        if (m & UNREAD) ++fld->mf_unread;
        if (m & DELETED)
            ++fld->mf_deleted;
        else if (!(m & OLD))
            ++fld->mf_new;
        if (m & ARRIVED) arrived = true;
    }
    if (!arrived) fld->mf_flags &= ~MF_NEW_MAIL;
    const char* format = get_var("folder_title");
    std::string fmt = format ? format : fld->mf_group.msg_cnt == 1 ? CATMSG(23919) : CATMSG(23920);
    const std::string text = format_folder_prompt(*fld, fmt);
    const char mark = fld == fs.current_folder                                              ? '+'
                      : !fs.prev_folder_name.empty() && fld->mf_name == fs.prev_folder_name ? '-'
                                                                                            : ' ';
    return static_format("[%d]%c %s", slot, mark, text.c_str());
}

namespace {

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
    uint32_t flags = 0;
    bool readonly = false;
    bool index_letter = false;
    bool any_option = false;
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
            if (!rq.add) rq.add = 1;
            rq.explicit_add = true;
            return true;
        case 'd':
        case 's':
            if (rq.update || rq.add) return false;
            flags |= OF_CLOSE;
            return true;
        case 'f':
        case 'F':
            if (rq.update || (flags & OF_CLOSE)) return false;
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
        if (parsed.operands <= at) break;
        at = parsed.operands;
    }
    rq.first = static_cast<int>(std::min(at, count));
    return std::nullopt;
}

// Without a folder name: the command's own answer (a listing, or -1), or
// nothing when it acts on the current folder, whose name is then `path`.
std::optional<int> without_a_name(const FolderRequest& rq, std::string& path) {
    EngineState& st = ov_engine();
    FolderState& fs = folder_state();
    const bool close_mode = (rq.flags & OF_CLOSE) != 0;
    const bool current_open =
        !current_folder().mf_name.empty() && (current_folder().mf_flags & MF_IN_USE);
    if (!rq.update && !rq.any_option && !rq.readonly && !close_mode) {
        if (st.gui_mode > 1) {
            (void)lookup_folder(nullptr, -1, LF_LIST);
        } else {
            print_folder_status(false);
        }
        return 0;
    }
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
    if (!(t.kind == FK_NOT_FOLDER || (t.kind & FK_MISSING) || unreadable)) return t;
    const int why = t.kind == FK_MISSING ? (err ? err : ENOENT) : (unreadable ? EACCES : err);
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
    const bool was_current = fs.current_folder == &fld;
    msg_folder* prev = nullptr;
    if (was_current && !fs.prev_folder_name.empty())
        for (msg_folder* f : fs.open_folders)
            if (in_use(f) && f != &fld && f->mf_name == fs.prev_folder_name) prev = f;
    int result = shut_folder(fld, fl, CATMSG(23885));
    fl &= ~uint32_t{OF_READONLY};
    if (result >= 0 && was_current) {
        msg_folder* next = prev;
        for (msg_folder* f : fs.open_folders)
            if (!next && in_use(f)) next = f;
        result = next ? change_folder(*next, group, fl | OF_NO_HEADERS) : 0;
    }
    return result;
}

// The slot a folder that is not open goes to, and the flags of its first
// load; null (reported) when there is none.
msg_folder* slot_for(const std::string& path, const TreatedStat& t, const FolderRequest& rq,
                     uint32_t& fl) {
    FolderState& fs = folder_state();
    msg_folder* fld = nullptr;
    if (rq.add) {
        fld = new_folder_slot(is_mailbox(path) ? 0 : 1, t.kind);
        fl |= OF_FRESH;
    } else if (rq.update) {
        error_message(MSG_WARNING, CATMSG(23884), path.c_str());
        return nullptr;
    } else if (is_mailbox(path)) {
        fld = new_folder_slot(0, t.kind);
        fl |= OF_FRESH;
    } else if (fs.current_folder == &fs.empty_folder ||
               (fs.current_folder == &fs.spool_folder && in_use(&fs.spool_folder)) ||
               !in_use(fs.current_folder)) {
        fld = new_folder_slot(1, t.kind);
        fl |= OF_FRESH;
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

    if (fl & OF_LIST) {
        // A named folder that is open is listed by its title.
        if (fld) print("%s\n", format_folder_title(fld->mf_slot, fld).c_str());
        return 0;
    }
    if (fld && !rq.update && !close_mode) return change_folder(*fld, group, fl);
    if (!fld) {
        fld = slot_for(path, *t, rq, fl);
        if (!fld) return -1;
    }
    if ((st.engine_flags & EF_NO_REFRESH) && !close_mode) fl |= OF_FRESH;
    const int result = confirm_update(fld, fl, rq.update);
    if (result < 0) return result;
    if (close_mode) return close_one(*fld, fl, group);
    std::string opened = path;
    return open_folder(&opened, *fld, group, fl, static_cast<int64_t>(t->st.st_size), rq.update);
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
    rq.count = static_cast<int>(std::min(argv.size(), static_cast<size_t>(std::max(argc, 0))));
    if (!argv.empty()) {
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
    if (!has_arg && rq.add == 2) rq.add = 0;
    if (rq.update) rq.flags |= OF_NO_HEADERS;
    if (st.gui_mode > 1) gui_wait_cursor(true);
    int result = 0;
    {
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
            if (result < 0) break;
            if (!(rq.update || rq.add || close_mode || (rq.flags & OF_LIST)) || !has_arg ||
                arg + 1 >= rq.count)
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
        (void)check_new_mail();
        return current_folder().mf_group.msg_cnt;
    };
    quit_hooks().add_to_group = [](msg_group& group, int from, int to) {
        for (int n = from; n < to; ++n) (void)msg_group_add(group, n);
    };
    exit_add_cleanup(keep_all_copy_only_messages);
}
