#include "msgs/cmds/folder_change.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/cmds/filter_run.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_keep.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/folder_write.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mime/mail_result.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/task.h"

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
    close_folder_files(f);
}

// Gives the preserved copy `copy`, which holds the records of `from`, bytes
// of its own: every message is copied to a new private file of the copy,
// since the folder file is rewritten under it.  False with errno set when
// that cannot be done.
bool copy_preserved_bytes(msg_folder& copy, const msg_folder& from) {
    std::optional<std::string> name = tmp_file_name("fld");
    if (!name) return false;
    const int out = ::open(name->c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (out < 0) {
        const int err = errno;
        (void)remove_tmp_file(*name);
        errno = err;
        return false;
    }
    int64_t end = 0;
    for (int i = 0; i < copy.mf_group.msg_cnt; ++i) {
        msg_rec& m = copy.mf_msgs[static_cast<size_t>(i)];
        const int src = msg_fd(from, m);
        off_t in = m.m_offset;
        int64_t left = m.m_size;
        while (left > 0) {
            ssize_t n = src >= 0 ? copy_file_range(src, &in, out, nullptr, static_cast<size_t>(left), 0) : -1;
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 && src >= 0) {
                // Other file systems: through a buffer.
                char block[1 << 16];
                n = pread(src, block, static_cast<size_t>(std::min<int64_t>(left, sizeof block)), in);
                if (n > 0 && pwrite(out, block, static_cast<size_t>(n), end + (m.m_size - left)) != n) n = -1;
                if (n > 0) in += n;
            }
            if (n <= 0) {
                if (n == 0) errno = EIO;
                const int err = errno;
                (void)::close(out);
                (void)remove_tmp_file(*name);
                errno = err;
                return false;
            }
            left -= n;
        }
        move_msg_record(m, end);
        m.m_flags |= IN_PRIVATE;
        end += m.m_size;
    }
    copy.mf_tmpname = *name;
    copy.mf_tmpfd = out;
    copy.mf_fd = -1;
    return true;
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

}  // namespace

FolderCmdSeams& folder_cmd_seams() {
    return cmd_state().seams;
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

MailResult change_folder(msg_folder& fld, msg_group* group, uint32_t flags) {
    FolderState& fs = folder_state();
    EngineState& st = ov_engine();
    if (fs.current_folder != &fld) {
        assert(!fld.mf_name.empty());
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
    if (gui_on_terminal() && fld.mf_group.msg_cnt > 0 && !(flags & OF_NO_HEADERS) &&
        !(st.engine_flags & EF_OUTPUT_PIPED) && seams.show_headers)
        seams.show_headers(fld.mf_group.mg_current + 1);
    MailValue<int> checked = check_new_mail();
    fld.mf_flags &= ~MF_BUSY;
    if (group) {
        msg_group_clear(*group);
        (void)msg_group_resize(*group, fld.mf_group.msg_cnt);
        if (st.engine_flags & EF_OUTPUT_PIPED)
            for (int i = 0; i < fld.mf_group.msg_cnt; ++i) (void)msg_group_add(*group, i);
    }
    return checked.take_result();
}

MailResult leave_folder(bool is_update, const char* text) {
    msg_folder& cur = current_folder();
    if (cur.mf_orig) return {};
    TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
    while (msg_folder* copy = cur.mf_copy) {
        int answer = 1;
        if (text)
            answer =
                ask_confirm(2, CATMSG(23905), display_name(cur.mf_name).c_str(), copy->mf_slot);
        uint32_t flags = OF_NO_UPDATE;
        if (answer == 2) {
            if (ask_confirm(7, CATMSG(23906), abbrev_path(copy->mf_name).c_str()) != 1)
                return MailResult(MailCode::cancelled);
            struct stat st {};
            if (lstat(copy->mf_name.c_str(), &st) == 0) {
                if (ask_confirm(8, CATMSG(23907), abbrev_path(copy->mf_name).c_str()) != 1)
                    return MailResult(MailCode::cancelled);
                if (unlink(copy->mf_name.c_str()) != 0)
                    return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(23805),
                                        copy->mf_name.c_str());
            }
            copy->mf_flags &= ~(MF_READONLY | MF_PRESERVED_COPY);
            copy->mf_flags |= MF_NEEDS_UPDATE;
            flags = 0;
        } else if (answer != 1) {
            return MailResult(MailCode::cancelled);
        }
        (void)is_update;
        msg_folder& keep_current = cur;
        if (MailResult shut = shut_folder(*copy, flags, text ? CATMSG(23909) : nullptr); !shut.ok())
            return shut;
        folder_state().current_folder = &keep_current;
        if (cur.mf_copy == copy) unlink_copy(*copy);
    }
    return {};
}

namespace {

// One open (or update, or close) of a folder record, as it goes through its
// steps.  Each step that can end the open says so; the result is then
// `said`.
struct FolderOpen {
    const std::string* path;
    msg_folder& fld;
    msg_group* group;
    uint32_t flags;
    bool is_update;
    bool closing;
    const char* progress;
    msg_folder* was_current;
    int64_t keep_current_msg = -1;
    // What the open went on past, for the caller to show with its outcome.
    MailResult said;
};

// What an open may not do, and the leaving of the folder's copies: the
// failure that ends the open before anything changed.
std::optional<MailResult> refuse_or_leave(FolderOpen& o) {
    FolderState& fs = folder_state();
    EngineState& st = ov_engine();
    msg_folder& fld = o.fld;
    if (o.path && !(current_folder().mf_flags & MF_READONLY) && !(o.flags & OF_NO_UPDATE)) {
        for (int i = 0; i < fld.mf_group.msg_cnt; ++i) {
            if (fld.mf_msgs[static_cast<size_t>(i)].m_flags & MSG_MUST_STAY)
                return mail_failure(MailCode::refused, 0, MSG_WARNING, "%s", CATMSG(23888));
        }
    }
    if (o.is_update) {
        // Being written back already: a command run meanwhile leaves it.
        if (fld.mf_flags & MF_LOCKED) return MailResult(MailCode::busy);
        fs.current_folder = &fld;
        if ((fld.mf_flags & MF_PRESERVED_COPY) && (fld.mf_flags & MF_NEEDS_UPDATE) && !o.closing)
            return mail_failure(MailCode::refused, 0, MSG_WARNING, "%s", CATMSG(23889));
    }
    if (o.is_update || o.closing) {
        const char* text = ((o.flags & OF_NO_UPDATE) && !(st.engine_flags & EF_WARNING)) ? nullptr
                           : o.closing && o.path ? o.path->c_str()
                                                 : o.progress;
        msg_folder* keep = fs.current_folder;
        fs.current_folder = &fld;
        MailResult left = leave_folder(o.is_update, text);
        fs.current_folder = keep;
        if (!left.ok()) return left;
    }
    return std::nullopt;
}

// The index bits the open asks for, and whether the folder left is to be
// written back with an index.
void settle_index_flags(FolderOpen& o) {
    msg_folder& fld = o.fld;
    const uint32_t flags = o.flags;
    if (flags & OF_NO_INDEX) {
        fld.mf_flags |= MF_NO_INDEX;
        if (o.is_update && !(fld.mf_flags & MF_READONLY) && (fld.mf_flags & MF_INDEX))
            fld.mf_flags |= MF_NEEDS_UPDATE;
        fld.mf_flags &= ~(MF_WRITE_INDEX | MF_INDEX);
    } else {
        fld.mf_flags &= ~MF_NO_INDEX;
    }
}

void mark_index_wanted(FolderOpen& o) {
    msg_folder& fld = o.fld;
    if (!o.is_update && (fld.mf_flags & MF_NEVER_UPDATE)) o.flags |= OF_NO_UPDATE;
    const uint32_t flags = o.flags;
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
        if ((fld.mf_flags & MF_NEEDS_UPDATE) || (flags & OF_INDEX)) fld.mf_flags |= MF_WRITE_INDEX;
    }
}

// Writes back the folder the record held and lets its messages go.  True
// when the open ends here (a failed write-back; an update whose records
// were rebuilt, or that wrote only the index).
bool write_back_left(FolderOpen& o) {
    FolderState& fs = folder_state();
    msg_folder& fld = o.fld;
    mark_index_wanted(o);

    // Written back from the folder's own point of view: it is current
    // while it is written.
    msg_folder* keep = fs.current_folder;
    fs.current_folder = &fld;
    FolderUpdate written = FolderUpdate::written;
    if (!(o.flags & OF_NO_UPDATE)) {
        const FileId before = file_id(fld.mf_name);
        // An update that stays in the folder reads on in the records
        // the write-back rebuilds, when it can.
        if (o.is_update) fld.mf_flags |= MF_REBUILT;
        MailValue<FolderUpdate> update =
            update_folder(o.closing && o.path ? o.path->c_str() : o.progress, !o.is_update);
        o.said.add(std::move(update.result()));
        if (!update.ok()) {
            fld.mf_flags &= ~MF_REBUILT;
            fs.current_folder = keep;
            return true;
        }
        written = update.value();
        if (o.is_update && (fld.mf_flags & MF_REBUILT)) {
            // Its records were rebuilt from what was written, and its
            // copy made anew: the folder is loaded as it stands.
            fld.mf_flags &= ~(MF_REBUILT | MF_LOAD_ERRORS);
            mark_folder_copy(fld);
            fs.current_folder = keep;
            fld.newest_msg = fld.mf_group.msg_cnt;
            if (fld.mf_group.msg_cnt > 0 && fld.mf_group.mg_current < 0) fld.mf_group.mg_current = 0;
            gui_folder_opened(fld);
            o.said.add(change_folder(current_folder(), o.group, o.flags));
            return true;
        }
        fld.mf_flags &= ~MF_REBUILT;
        // A folder left without its file being written (refused, or
        // nothing to write) may still hold what only its copy has.
        if (written != FolderUpdate::removed && !(fld.mf_flags & MF_READONLY) &&
            file_id(fld.mf_name) == before)
            o.said.add(std::move(keep_copy_only_messages(fld).take_result().as_warning()));
    } else if (!(fld.mf_flags & MF_READONLY)) {
        o.said.add(std::move(keep_copy_only_messages(fld).take_result().as_warning()));
    }
    fs.current_folder = keep;
    fld.mf_flags &= ~MF_LOAD_ERRORS;
    if (o.is_update && written == FolderUpdate::index_only) return true;
    o.keep_current_msg = fld.mf_group.mg_current;

    release_messages(fld);
    if (is_spool(fld)) fld.mf_stamp = FileStamp{};
    fld.mf_flags &= ~MF_NEW_MAIL;
    fld.mf_flags |= MF_BUSY;
    return false;
}

// The record takes the new file: its kind, name and the bits the open
// gives it.
void take_new_name(FolderOpen& o) {
    FolderState& fs = folder_state();
    EngineState& st = ov_engine();
    msg_folder& fld = o.fld;
    const std::string& path = *o.path;
    const uint32_t flags = o.flags;
    // The kind of what is loaded now (the folder left had its own).
    if (!(fld.mf_flags & MF_PRESERVED_COPY)) {
        struct stat now {};
        const uint32_t kind = test_folder(path, &now);
        if (kind != FK_MISSING || !o.is_update) fld.mf_type = kind;
    }

    st.engine_flags |= EF_IN_LIST;
    st.engine_flags &= ~EF_PRINTED;
    if (!o.is_update) {
        const std::string& name = o.was_current->mf_name.empty() ? path : o.was_current->mf_name;
        if (name != path || fs.prev_folder_name.empty()) fs.prev_folder_name = name;
    }
    fs.current_folder = &fld;
    fld.mf_flags |= MF_BUSY | MF_IN_USE;
    fld.mf_name = path;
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
}

// The private copy the load writes to: a fresh one for a writable folder
// (or a directory folder), none for a read-only one.  False when no name
// for it could be had (the open is undone).
bool prepare_private_copy(FolderOpen& o) {
    msg_folder& fld = o.fld;
    const bool dir = is_dir_kind(fld.mf_type);
    if (!(fld.mf_flags & MF_READONLY) || dir) {
        if (!fld.mf_tmpname.empty()) {
            // A fresh copy for the reload: what the old one held was written
            // back or kept aside above.
            const int fd =
                open(fld.mf_tmpname.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                o.said.add(std::move(mail_failure(MailCode::system, errno, MSG_SYS_ERROR,
                                                  CATMSG(23891), fld.mf_tmpname.c_str())
                                         .as_warning()));
                (void)remove_tmp_file(fld.mf_tmpname);
                fld.mf_tmpname.clear();
            } else {
                (void)::close(fd);
            }
        }
        if (fld.mf_tmpname.empty()) {
            std::optional<std::string> copy = tmp_file_name("fld");
            if (!copy) {
                o.said.add(mail_failure(MailCode::system, errno, MSG_SYS_ERROR, "%s", CATMSG(23641)));
                undo_open(fld, o.was_current);
                return false;
            }
            fld.mf_tmpname = *copy;
        }
    } else if (!fld.mf_tmpname.empty()) {
        (void)remove_tmp_file(fld.mf_tmpname);
        fld.mf_tmpname.clear();
    }
    return true;
}

// Loads the new file.  False when the load failed (the open is undone); a
// load cut short keeps what it read, read-only.
bool load_new_file(FolderOpen& o) {
    EngineState& st = ov_engine();
    msg_folder& fld = o.fld;
    st.engine_flags &= ~EF_IN_LIST;
    fld.mf_flags &= ~(MF_NEEDS_UPDATE | MF_WRITE_INDEX);
    if (!is_dir_kind(fld.mf_type)) fld.mf_csize = 0;
    // An empty file is loaded too: the load stamps it, so that mail that
    // arrives later is new mail, not a rewrite.
    if (fld.mf_type != FK_MISSING) {
        MailResult loaded = load_folder(fld, *o.path, LOAD_FOLDER, 0, nullptr);
        const bool partial = loaded.code() == MailCode::partial;
        o.said.add(std::move(loaded));
        if (!o.said.ok() && !partial) {
            undo_open(fld, o.was_current);
            return false;
        }
        // A load that made the folder read-only for its warnings has said
        // so itself.
        if (partial) {
            fld.mf_flags |= MF_LOAD_ERRORS;
            if (gui_windows_up())
                o.said.add(mail_failure(MailCode::partial, 0, MSG_ERROR, CATMSG(23892),
                                      fld.mf_name.c_str()));
            else
                o.said.add(mail_failure(MailCode::partial, 0, MSG_PLAIN, CATMSG(23893),
                                      fld.mf_name.c_str()));
            o.said.as_warning();
        }
    }
    mark_folder_copy(fld);
    return true;
}

// After the load: the current message, the index wanted, the filters and
// the sort of a new in-box, and whether it holds new mail.
void settle_loaded(FolderOpen& o) {
    msg_folder& fld = o.fld;
    const bool is_update = o.is_update;
    if (is_update && o.keep_current_msg >= 0)
        fld.mf_group.mg_current = static_cast<int>(o.keep_current_msg);
    fld.mf_flags |= MF_IN_USE;
    const int count = fld.mf_group.msg_cnt;
    fld.newest_msg = count;
    if (!(is_update && fld.mf_group.mg_current >= 0 && fld.mf_group.mg_current < count))
        fld.mf_group.mg_current = count > 0 ? 0 : -1;

    const char* index_size = get_var("index_size");
    if ((fld.mf_flags & MF_READONLY) && !(fld.mf_flags & MF_INDEX) &&
        ((index_size && strtol(index_size, nullptr, 10) >= 0 &&
          strtol(index_size, nullptr, 10) <= count / 10) ||
         access(o.path->c_str(), W_OK) != 0))
        fld.mf_flags |= MF_INDEX;

    if (!is_update && (o.flags & OF_FILTER) && !(o.flags & OF_NO_FILTER))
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
        if (gui_windows_up() && !var_has_word("quiet", "newmail")) gui_bell();
    }
    if (count > 0 && (!is_update || fld.mf_group.mg_current < 0))
        fld.mf_group.mg_current = found >= 0 ? found : 0;
}

}  // namespace

MailResult open_folder(const std::string* path, msg_folder& fld, msg_group* group, uint32_t flags,
                       int64_t /*size*/, bool is_update) {
    FolderOpen o{path,
                 fld,
                 group,
                 flags,
                 is_update,
                 (flags & OF_CLOSE) != 0,
                 is_update ? CATMSG(23886) : CATMSG(23887),
                 folder_state().current_folder,
                 -1,
                 {}};
    if (std::optional<MailResult> refused = refuse_or_leave(o)) return std::move(*refused);
    settle_index_flags(o);
    if (!(o.flags & OF_FRESH)) {
        if (fld.mf_name.empty() || (fld.mf_flags & MF_LOCKED)) return MailResult(MailCode::busy);
        if (write_back_left(o)) return std::move(o.said);
    }
    if (!path || o.closing) return std::move(o.said);
    take_new_name(o);
    if (!prepare_private_copy(o) || !load_new_file(o)) return std::move(o.said);
    settle_loaded(o);
    gui_folder_opened(fld);
    // The folder's summaries follow what leaving the old folder and loading
    // this one had to say, as they did when it was said on the spot.
    mail_show(o.said);
    o.said.add(change_folder(current_folder(), group, o.flags));
    return std::move(o.said);
}

MailResult shut_folder(msg_folder& fld, uint32_t flags, const char* text) {
    FolderState& fs = folder_state();
    if (!(fld.mf_flags & MF_IN_USE)) return {};
    msg_folder* was_current = fs.current_folder;
    fs.current_folder = &fld;
    flags |= OF_CLOSE;
    MailResult r = open_folder(nullptr, fld, nullptr, flags, fld.mf_csize, false);
    if (r.ok()) {
        if (!fld.mf_tmpname.empty()) {
            if (remove_tmp_file(fld.mf_tmpname) != 0 && !text)
                r.add(std::move(mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(23921),
                                             fld.mf_tmpname.c_str())
                                    .as_warning()));
        }
        if (was_current == &fld && !(flags & OF_KEEP_PREV)) fs.prev_folder_name = fld.mf_name;
        release_messages(fld);
        // Told while the folder still has its name, so that the front end
        // can say which one went.
        gui_folder_closed(fld);
        fld.mf_name.clear();
        fld.mf_tmpname.clear();
        fld.mf_flags &= ~(MF_IN_USE | MF_BUSY);
        forget_folder_copy(fld);
        if (fld.mf_orig) unlink_copy(fld);
    }
    if (was_current != &fld) fs.current_folder = was_current;
    return r;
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
        // Each folder's outcome is shown as it is closed: quit goes on
        // with the others, or stops here.
        if (mail_report(shut_folder(*f, flags, text)) != 0 && (ask || text)) {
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
        (void)mail_report(change_folder(*next, nullptr, OF_NO_HEADERS));
        if (text) print(CATMSG(23923), abbrev_path(next->mf_name).c_str());
    }
    return 0;
}

void save_status_index() {
    FolderState& fs = folder_state();
    msg_folder& f = current_folder();
    if (f.mf_flags & MF_READONLY) {
        reset_msg_array();
        close_folder_files(f);
        return;
    }
    const FolderCmdSeams& seams = cmd_state().seams;
    if (!seams.write_index || seams.write_index() != 0) {
        errno = errno ? errno : EIO;
        error_message(MSG_SYS_ERROR, "Cannot write index file to preserve status");
    }
    // The new slot must not take the folder's own: it stays in use.
    MailValue<msg_folder*> slot = new_folder_slot(1, f.mf_type);
    msg_folder* copy = slot.ok() ? slot.value() : nullptr;
    if (!copy) {
        // One line that says why, not the slot's message and this one.
        print(CATMSG(23903), f.mf_name.c_str(), slot.result().text().c_str());
    } else {
        copy->mf_type = f.mf_type;
        copy->mf_stamp = f.mf_stamp;
        copy->mf_csize = f.mf_csize;
        copy->mf_flags = f.mf_flags | MF_READONLY | MF_PRESERVED_COPY | MF_IN_USE;
        copy->mf_msgs.swap(f.mf_msgs);
        std::swap(copy->mf_group, f.mf_group);
        copy->newest_msg = f.newest_msg;
        if (!copy_preserved_bytes(*copy, f)) {
            // No copy without its bytes: the folder keeps its records.
            const int err = errno;
            copy->mf_msgs.swap(f.mf_msgs);
            std::swap(copy->mf_group, f.mf_group);
            copy->mf_flags &= ~MF_IN_USE;
            print(CATMSG(23903), f.mf_name.c_str(), strerror(err ? err : EIO));
            copy = nullptr;
        }
    }
    if (copy) {
        const int slot = copy->mf_slot;
        std::string dir = ".";
        if (std::optional<std::string> d = ensure_dir("+", false)) dir = *d;
        const std::string base = f.mf_name.substr(f.mf_name.rfind('/') + 1);
        copy->mf_name = dir + "/" + base.substr(0, 10) + "." + static_format("%03d", slot);
        copy->mf_orig = &f;
        copy->mf_copy = f.mf_copy;
        f.mf_copy = copy;
        move_folder_copy_mark(f, *copy);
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
    close_folder_files(f);
    f.mf_csize = 0;
    reset_msg_array();
}
