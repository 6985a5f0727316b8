#include "msgs/cmds/folder_rename.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/mbox_lock.h"
#include "msgs/cmds/sort.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"

FolderRenameSeams& folder_rename_seams() { return ov_state<FolderRenameSeams>(); }

namespace {

// The open folder of `path`, or null.
msg_folder* open_folder_of(const std::string& path) {
    for (msg_folder* f : folder_state().open_folders)
        if (f && (f->mf_flags & MF_IN_USE) && f->mf_name == path) return f;
    return nullptr;
}

// Gives `from` the name `to` unless `to` exists.  0 when done; otherwise
// errno says why (EEXIST: the new name is taken).
int rename_no_replace(const std::string& from, const std::string& to, bool is_dir) {
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                  RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // The file system knows no RENAME_NOREPLACE: a hard link refuses an
    // existing name as well.  A directory cannot be linked; refuse it.
    if (is_dir) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    if (::unlink(from.c_str()) != 0) {
        const int err = errno;
        (void)::unlink(to.c_str());
        errno = err;
        return -1;
    }
    return 0;
}

// Expands a folder argument; nothing after a report.
// "#" and "#n" name open folders; any other name is expanded by its
// prefix and made absolute, whether or not a file of that name exists.
std::optional<std::string> folder_path(const std::string& name) {
    if (name.starts_with("#")) {
        MailValue<std::string> named = expand_folder_name(name, true);
        if (mail_report(named.result()) != 0) return std::nullopt;
        return std::move(named.value());
    }
    std::optional<std::string> p = absolute_path(name);
    if (!p) error_message(MSG_WARNING, "%s: %s", name.c_str(), std::strerror(errno));
    return p;
}

}  // namespace

int rename_folder(const std::string& old_path, const std::string& new_path) {
    if (msg_folder* other = open_folder_of(new_path)) {
        error_message(MSG_WARNING, CATMSG(23964), abbrev_path(other->mf_name).c_str());
        return -1;
    }
    msg_folder* open = open_folder_of(old_path);
    if (open && (open->mf_flags & (MF_READONLY | MF_KEEP_READONLY | MF_PRESERVED_COPY))) {
        error_message(MSG_WARNING, CATMSG(23966), abbrev_path(old_path).c_str());
        return -1;
    }
    struct stat st {};
    if (::lstat(old_path.c_str(), &st) != 0) {
        error_message(MSG_SYS_ERROR, CATMSG(23970), old_path.c_str());
        return -1;
    }
    struct stat taken {};
    if (::lstat(new_path.c_str(), &taken) == 0) {
        error_message(MSG_WARNING, CATMSG(23967), new_path.c_str());
        return -1;
    }
    const bool is_dir = S_ISDIR(st.st_mode);
    // A mail file is renamed under its lock: no delivery is half-way
    // through it, and the next one waits for the lock file, which goes
    // only after the file has its new name.
    std::optional<MailboxLock> lock;
    if (S_ISREG(st.st_mode)) {
        MailValue<MailboxLock> got = mbox_lock_acquire(old_path, MboxLockKind::Write);
        if (!got.ok()) {
            if (got.code() != MailCode::missing) return mail_report(got.take_result());
            errno = got.result().error_number();
            error_message(MSG_SYS_ERROR, CATMSG(23970), old_path.c_str());
            return -1;
        }
        lock = std::move(*got);
    }
    // A rename changes the file's change time: an open folder that knew the
    // file as it stands goes on knowing it, so that our own rename is not
    // taken for another program's rewrite.
    struct stat held {};
    const bool known = open && lock && ::fstat(lock->fd(), &held) == 0 &&
                       !stamp_differs(open->mf_stamp, held);
    if (rename_no_replace(old_path, new_path, is_dir) != 0) {
        if (errno == EEXIST) {
            error_message(MSG_WARNING, CATMSG(23967), new_path.c_str());
        } else {
            error_message(MSG_SYS_ERROR, CATMSG(23970), old_path.c_str());
        }
        return -1;
    }
    if (known && ::fstat(lock->fd(), &held) == 0) open->mf_stamp.ctime = held.st_ctim;
    if (lock) lock->release();
    // The open folder stays in its slot with its messages and its copy; it
    // is written back under its new name.
    if (open) open->mf_name = new_path;
    FolderState& fs = folder_state();
    if (fs.prev_folder_name == old_path) fs.prev_folder_name = new_path;
    if (const auto& move_index = folder_rename_seams().rename_index) {
        if (move_index(old_path, new_path) != 0)
            error_message(MSG_ERROR, CATMSG(23971), new_path.c_str());
    }
    return 0;
}

int ov_rename(int argc, strvec& argv, msg_group*) {
    const std::string& cmd = argv[0];
    const uint32_t flags = ov_engine().engine_flags;
    if (argc > 1 && argv[1] == "-?") return print_help(0, "rename", command_help_file());
    if (!(flags & EF_INTERACTIVE)) {
        error_message(MSG_WARNING, CATMSG(23960), cmd.c_str());
        return -1;
    }
    if (flags & EF_INPUT_PIPED) {
        error_message(MSG_WARNING, CATMSG(23961), cmd.c_str());
        return -1;
    }
    if (flags & EF_NO_REFRESH) return -1;
    if (argc < 2) {
        error_message(MSG_WARNING, CATMSG(23962), cmd.c_str());
        return -1;
    }
    if (argc > 3) {
        error_message(MSG_WARNING, CATMSG(23963), cmd.c_str());
        return -1;
    }
    std::string old_path;
    if (argc == 2) {
        const msg_folder& cur = current_folder();
        if (!(cur.mf_flags & MF_IN_USE) || cur.mf_name.empty()) {
            error_message(MSG_WARNING, "%s", CATMSG(23936));
            return -1;
        }
        old_path = cur.mf_name;
    } else {
        std::optional<std::string> p = folder_path(argv[1]);
        if (!p) return -1;
        old_path = *p;
    }
    std::optional<std::string> new_path = folder_path(argv[static_cast<size_t>(argc - 1)]);
    if (!new_path) return -1;
    if (rename_folder(old_path, *new_path) != 0) return -1;
    return (flags & (EF_INPUT_PIPED | EF_OUTPUT_PIPED)) ? -1 : 0;
}

int remove_folder(const std::string& name, uint16_t flags) {
    std::optional<std::string> expanded = folder_path(name);
    if (!expanded || expanded->empty()) return 1;
    std::string path = *expanded;
    bool trailing_sep = false;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
        trailing_sep = true;
    }
    uint32_t kind = FK_STANDARD;
    if (!(flags & RF_INDEX_ONLY)) {
        kind = test_folder(path);
        if (kind == FK_MISSING && !(flags & RF_KEEP_OPEN)) {
            error_message(MSG_SYS_ERROR, CATMSG(23925), path.c_str());
            return 1;
        }
        if (kind == FK_DIRECTORY) {
            error_message(MSG_WARNING, CATMSG(24310), path.c_str());
            return 1;
        }
        if (trailing_sep && kind != FK_EMPTY_DIRECTORY) {
            if (!(flags & RF_INTERACTIVE)) return 1;
            if (ask_confirm(2, CATMSG(23927), path.c_str()) != 1) return 1;
        }
        if (kind == FK_NOT_FOLDER && (flags & RF_ASK_NOT_FOLDER) &&
            ask_confirm(6, CATMSG(23928), path.c_str()) != 1)
            return 1;
        if ((kind & 0x8) && (flags & RF_INTERACTIVE) &&
            ask_confirm(5, CATMSG(23929), path.c_str()) != 1)
            return 1;
        if (!(flags & RF_KEEP_OPEN)) {
            msg_folder* open = open_folder_of(path);
            if (open && !(kind == FK_EMPTY && (open->mf_flags & MF_LOCKED))) {
                const auto& close = folder_rename_seams().close_folder;
                if (!close) {
                    // Nothing here can write it back first: its messages
                    // would be lost with the file.
                    error_message(MSG_WARNING, CATMSG(23964), abbrev_path(path).c_str());
                    return 1;
                }
                print(CATMSG(23930), abbrev_path(path).c_str());
                if (close(*open) != 0) return -1;
            }
        }
        const int rc = kind == FK_MISSING           ? 0
                       : kind == FK_EMPTY_DIRECTORY ? ::rmdir(path.c_str())
                                                    : ::unlink(path.c_str());
        if (rc != 0) {
            error_message(MSG_SYS_ERROR, CATMSG(23931), path.c_str());
            return -1;
        }
    }
    if (kind == FK_NOT_FOLDER) return 0;
    if (const auto& drop_index = folder_rename_seams().remove_index) {
        const bool ask = !(flags & RF_INTERACTIVE) && !(flags & RF_INDEX_ONLY);
        const int rc = drop_index(path, ask);
        if (rc < 0) return -1;
    }
    return 0;
}

void sort_new_mail() {
    FolderState& fs = folder_state();
    msg_folder& spool = fs.spool_folder;
    spool.mf_flags &= ~uint32_t{MF_SORT_QUEUED};
    if (!(spool.mf_flags & MF_IN_USE) || spool.mf_group.msg_cnt < 2) return;
    const char* always = get_var("always_sort");
    const char* keys = get_var("sort");
    if (!always || !keys) return;
    strvec argv = {"sort"};
    // The value is split into words as a command line would split it;
    // "%.58s" keeps the line of the original length.
    std::string value(keys);
    if (value.size() > 58) value.resize(58);
    size_t at = 0;
    while (at < value.size()) {
        at = value.find_first_not_of(" \t", at);
        if (at == std::string::npos) break;
        const size_t end = value.find_first_of(" \t", at);
        argv.push_back(value.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? value.size() : end;
    }
    if (!var_has_word("quiet", "newmail")) print("%s", CATMSG(24353));
    msg_folder* was = fs.current_folder;
    fs.current_folder = &spool;
    const bool was_sorting = spool.mf_flags & MF_SORTING;
    spool.mf_flags |= MF_SORTING;
    (void)ov_sort(static_cast<int>(argv.size()), argv, nullptr);
    if (was_sorting) spool.mf_flags |= MF_SORTING;
    else spool.mf_flags &= ~uint32_t{MF_SORTING};
    fs.current_folder = was;
}

namespace {

constexpr CommandEntry rename_rows[] = {
    {"rename", ov_rename, 0x0},
};

}  // namespace

void register_folder_rename_commands() { register_commands(rename_rows); }
