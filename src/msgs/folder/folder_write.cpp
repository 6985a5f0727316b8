#include "msgs/folder/folder_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include "compat/pathname.h"
#include "general/report.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/copy_opts.h"
#include "msgs/folder/folder_index.h"
#include "msgs/folder/folder_source.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/mbox_lock.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/tempfile.h"

namespace {

// How often a file that keeps changing under us is read again before the
// update gives up.
constexpr int max_rounds = 5;
// update_folder's own marker: the file changed under the lock; start over.
constexpr int retry_update = 100;

bool var_set(const char* name) { return get_var(name) != nullptr; }

bool stdin_is_terminal() { return !(ov_engine().engine_flags & EF_NOT_TTY); }

int64_t read_to(const msg_folder& f) {
    return f.mf_msgs[static_cast<size_t>(f.mf_group.msg_cnt)].m_offset;
}

// Where the rest of the folder is, told after a failed write.
void tell_where_messages_are(const msg_folder& f, bool is_spool) {
    if (!stdin_is_terminal()) return;
    if (!f.mf_tmpname.empty()) print(CATMSG(24158), f.mf_tmpname.c_str());
    print(CATMSG(24159), is_spool ? CATMSG(24160) : CATMSG(24161));
}

bool fsync_dir(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

// Copies bytes [from, to) of `src` to `out`.
bool copy_range(int src, int64_t from, int64_t to, FILE* out) {
    std::unique_ptr<char[]> buf(new char[1 << 16]);
    while (from < to) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(to - from, 1 << 16));
        const ssize_t n = pread(src, buf.get(), want, from);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        if (std::fwrite(buf.get(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) return false;
        from += n;
    }
    return true;
}

// Writes all of `size` bytes of `src` from its start over `dst` at 0.
bool copy_over(int src, int dst, int64_t size) {
    std::unique_ptr<char[]> buf(new char[1 << 16]);
    int64_t pos = 0;
    while (pos < size) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(size - pos, 1 << 16));
        const ssize_t n = pread(src, buf.get(), want, pos);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = pwrite(dst, buf.get() + done, static_cast<size_t>(n - done), pos + done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                if (w == 0) errno = ENOSPC;
                return false;
            }
            done += w;
        }
        pos += n;
    }
    return true;
}

bool set_times(int fd, struct timespec& when) {
    clock_gettime(CLOCK_REALTIME, &when);
    when.tv_sec -= 2;
    const struct timespec times[2] = {when, when};
    return futimens(fd, times) == 0;
}

void take_stamp(msg_folder& f, const struct stat& st) {
    f.mf_stamp.size = st.st_size;
    f.mf_stamp.mtime = st.st_mtim;
    f.mf_stamp.ctime = st.st_ctim;
    f.mf_stamp.dev = st.st_dev;
    f.mf_stamp.ino = st.st_ino;
}

// The file the new folder is written to before it takes the folder's
// place: in the folder's directory, or (where that takes no new file) in
// the private temporary directory, to be copied over the folder in place.
struct Target {
    std::string path;
    int fd = -1;
    bool in_place = false;

    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    // A file not handed on (renamed, or kept for the user) goes.
    ~Target() {
        if (fd >= 0) close(fd);
        if (!path.empty()) unlink(path.c_str());
    }
};

// Takes the messages appended to the mbox file out again unless disarmed:
// after a failed write they are still in the folder.
struct MboxUndo {
    int fd = -1;
    off_t size = 0;
    ~MboxUndo() {
        if (fd < 0) return;
        (void)ftruncate(fd, size);
        (void)fsync(fd);
    }
};

bool open_target(Target& t, const std::string& real, const struct stat& old) {
    std::string name = path_dirname(real) + "/.ov-" + path_basename(real).substr(0, 100) + ".XXXXXX";
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
        bool same_owner = old.st_uid == geteuid() && old.st_gid == getegid();
        if (!same_owner) same_owner = fchown(fd, old.st_uid, old.st_gid) == 0;
        if (same_owner && fchmod(fd, old.st_mode & 07777) == 0) {
            t.path = name;
            t.fd = fd;
            return true;
        }
        // A file we cannot give the folder's owner would change who owns
        // the folder: rewrite in place instead.
        close(fd);
        unlink(name.c_str());
    } else if (errno != EACCES && errno != EPERM && errno != EROFS) {
        return false;
    }
    std::optional<std::string> dir = tmp_dir();
    if (!dir) return false;
    name = *dir + "/ovupdXXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    t.path = name;
    t.fd = fd;
    t.in_place = true;
    return true;
}

// The mbox file read messages of the system mailbox move to; nothing when
// none can be had (reported).
std::optional<std::string> mbox_path() {
    ExpandedPath p = expand_path("&", IfMissing::accept);
    if (p.kind == PathKind::error && p.error == ENOENT) {
        // The directory of the mbox file is missing: make it.
        std::string error;
        if (std::optional<std::string> name = expand_prefix("&", error)) {
            if (make_dirs(*name, 0700, false) == 0) p = expand_path("&", IfMissing::accept);
        }
    }
    if (p.kind == PathKind::directory) {
        error_message(MSG_WARNING, CATMSG(26641), p.text.c_str());
        return std::nullopt;
    }
    if (p.kind == PathKind::error) {
        error_message(MSG_WARNING, CATMSG(24179), p.text.c_str());
        return std::nullopt;
    }
    return p.text;
}

// New mail first: a changed file is loaded before anything is written,
// and the user may be asked whether to go on.  A result to return, or
// nothing to go on writing.
std::optional<int> settle_new_mail(msg_folder& f, const char* text, bool leaving) {
    const bool errors = (f.mf_flags & MF_LOAD_ERRORS) != 0;
    const bool changed = errors ? (f.mf_flags & MF_NEEDS_UPDATE) != 0 : folder_has_changed(f.mf_name, false) != 0;
    if (!changed) return std::nullopt;
    if (!errors && !(((f.mf_flags & MF_NEEDS_UPDATE) || text) && load_new_mail(true))) return std::nullopt;
    if (!text || !stdin_is_terminal()) return std::nullopt;
    if (!(f.mf_flags & MF_LOAD_ERRORS) && !report_new_mail()) return std::nullopt;
    if (f.mf_flags & MF_LOAD_ERRORS) {
        const int answer = ask_confirm(leaving ? 4 : 6, CATMSG(24168), abbrev_path(f.mf_name).c_str());
        if (answer == 2) return leaving ? 1 : 0;
        if (answer != 1) return 0;
    } else {
        const int answer = ask_confirm(6, CATMSG(24169), folder_display_name(f.mf_name).c_str(), text);
        if (answer != 1) return 0;
    }
    f.mf_flags &= ~MF_LOAD_ERRORS;
    return std::nullopt;
}

int rewrite_folder(msg_folder& f, const char* text, bool leaving);

// Whether copy_msg would write the message as the bytes it is: unchanged,
// its status stored, no parts to stub out.
bool goes_as_is(const msg_rec& m) {
    return !m.m_attach && !(m.m_flags & (ARRIVED | UPDATE)) && (m.m_flags & HAD_STATUS) && (m.m_flags & OLD);
}

// Writes bytes [from, to) of the folder's copy to `out` in the kernel where
// it can, after what the stream holds.
bool copy_run(int src, int64_t from, int64_t to, FILE* out) {
    if (from >= to) return true;
    if (std::fflush(out) != 0) return false;
    const int dst = fileno(out);
    off_t in = from;
    bool kernel = true;
    while (in < to) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(to - in, 1 << 30));
        ssize_t n = kernel ? copy_file_range(src, &in, dst, nullptr, want, 0) : -1;
        if (n < 0 && kernel && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            kernel = false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (!kernel) {
            char buf[1 << 16];
            n = pread(src, buf, std::min(want, sizeof buf), in);
            if (n > 0) {
                for (ssize_t done = 0; done < n;) {
                    const ssize_t w = write(dst, buf + done, static_cast<size_t>(n - done));
                    if (w < 0 && errno == EINTR) continue;
                    if (w <= 0) return false;
                    done += w;
                }
                in += n;
            }
        }
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
    }
    // The stream goes on after the bytes written beside it.
    return fseeko(out, 0, SEEK_END) == 0;
}

}  // namespace

int write_messages(FILE* out, FILE* mbox, uint32_t flags, bool is_spool, WritePass& pass) {
    msg_folder& f = current_folder();
    const bool keep_saved = var_set("keepsave") || (!is_spool && !var_set("deletesave"));
    // Runs of messages that go as they are, copied in one piece.
    int64_t run_from = 0;
    int64_t run_to = 0;
    auto flush_run = [&] {
        const bool ok = copy_run(f.mf_fd, run_from, run_to, out);
        run_from = run_to = 0;
        if (!ok) {
            error_message(MSG_SYS_ERROR, CATMSG(24157), is_spool ? "spool" : "folder");
            tell_where_messages_are(f, is_spool);
        }
        return ok;
    };
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
        msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        const bool as_is = (flags & COPY_FAST) && goes_as_is(m) && !(m.m_flags & DELETED);
        if (as_is && run_to > run_from && run_to == m.m_offset) {
            if (i == f.mf_group.mg_current) pass.current = pass.kept;
            run_to += m.m_size;
            ++pass.kept;
            continue;
        }
        if (run_to > run_from && !flush_run()) return 1;
        if (as_is && (!mbox || !(m.m_flags & UPDATE))) {
            if (i == f.mf_group.mg_current) pass.current = pass.kept;
            run_from = m.m_offset;
            run_to = m.m_offset + m.m_size;
            ++pass.kept;
            continue;
        }
        if (i == f.mf_group.mg_current) pass.current = pass.kept;
        if ((m.m_flags & DELETED) ||
            ((m.m_flags & UPDATE) && (m.m_flags & SAVED) && !keep_saved && !(m.m_flags & PRESERVED))) {
            m.m_flags |= DELETED;
            continue;
        }
        if (!(m.m_flags & UPDATE) || !mbox || (m.m_flags & (UNREAD | PRESERVED))) {
            if (copy_msg(i, out, flags) < 0 || std::ferror(out)) {
                error_message(MSG_SYS_ERROR, CATMSG(24157), is_spool ? "spool" : "folder");
                tell_where_messages_are(f, is_spool);
                return 1;
            }
            ++pass.kept;
            continue;
        }
        if (copy_msg(i, mbox, (flags & ~COPY_KEEP_NEW) | COPY_TO_MAILBOX) < 0 || std::ferror(mbox)) {
            error_message(MSG_SYS_ERROR, "%s", CATMSG(24163));
            if (stdin_is_terminal() && !f.mf_tmpname.empty()) print(CATMSG(24164), f.mf_tmpname.c_str());
            return 1;
        }
        ++pass.moved;
        pass.moved_msgs.push_back(i);
    }
    if (run_to > run_from && !flush_run()) return 1;
    return 0;
}

int check_update_space(const std::string& path, const std::string* mbox_path, bool is_spool) {
    const msg_folder& f = current_folder();
    int64_t folder_bytes = 0;
    int64_t mbox_bytes = 0;
    const bool index = (f.mf_flags & (MF_WRITE_INDEX | MF_INDEX)) != 0;
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
        const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        if (m.m_flags & DELETED) continue;
        const bool moves = is_spool && mbox_path && (m.m_flags & UPDATE) && !(m.m_flags & (UNREAD | PRESERVED));
        if (moves) mbox_bytes += m.m_size;
        else folder_bytes += m.m_size + (index ? 192 : 0);
    }
    if (!has_room(path_dirname(path), folder_bytes)) return -1;
    if (mbox_path && mbox_bytes > 0 && !has_room(path_dirname(*mbox_path), mbox_bytes)) return -1;
    return 0;
}

int touch_folder() {
    msg_folder& f = current_folder();
    const int fd = open(f.mf_name.c_str(), O_WRONLY | O_CLOEXEC);
    struct timespec when {};
    if (fd < 0 || !set_times(fd, when)) {
        const int e = errno;
        if (fd >= 0) close(fd);
        if (e == EACCES || e == EPERM) return 0;
        errno = e;
        error_message(MSG_SYS_ERROR, "utime");
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0) take_stamp(f, st);
    close(fd);
    return 0;
}

int update_folder(const char* text, bool leaving) {
    msg_folder& f = current_folder();
    if (!(f.mf_flags & MF_IN_USE) || f.mf_name.empty()) return UPDATE_WRITTEN;
    const int when_refused = leaving ? UPDATE_WRITTEN : UPDATE_FAILED;
    for (int round = 0; round < max_rounds; ++round) {
        if (std::optional<int> r = settle_new_mail(f, text, leaving)) return *r;
        if (f.mf_flags & MF_LOAD_ERRORS) return UPDATE_WRITTEN;
        // A read-only folder keeps its statuses in its separate index.
        if ((f.mf_flags & MF_READONLY) && (f.mf_flags & MF_WRITE_INDEX) &&
            !(f.mf_flags & (MF_NO_INDEX | MF_PRESERVED_COPY)) && !is_dir_kind(f.mf_type)) {
            f.mf_flags &= ~(MF_WRITE_INDEX | MF_NEEDS_UPDATE);
            return write_index(f) == 0 ? UPDATE_INDEX_ONLY : UPDATE_FAILED;
        }
        if (!(f.mf_flags & MF_NEEDS_UPDATE)) {
            struct stat st {};
            if ((f.mf_flags & (MF_READONLY | MF_NEVER_UPDATE)) || stat(f.mf_name.c_str(), &st) == 0)
                return UPDATE_WRITTEN;
        }
        if (f.mf_flags & (MF_READONLY | MF_KEEP_READONLY | MF_PRESERVED_COPY)) {
            f.mf_flags &= ~MF_NEEDS_UPDATE;
            if (!text || !leaving) {
                if (!text) return UPDATE_WRITTEN;
                error_message(MSG_WARNING, CATMSG(24175), abbrev_path(f.mf_name).c_str());
                return UPDATE_FAILED;
            }
            const int answer = ask_confirm(2, CATMSG(24173), abbrev_path(f.mf_name).c_str());
            if (answer == 4) return UPDATE_FAILED;
            return UPDATE_WRITTEN;
        }
        if (f.mf_group.msg_cnt == 0) return UPDATE_WRITTEN;
        if (is_dir_kind(f.mf_type)) {
            // A directory folder is never rewritten as a mailbox file here.
            if (text) error_message(MSG_WARNING, CATMSG(24165), abbrev_path(f.mf_name).c_str());
            return when_refused;
        }
        // Compositions find the messages they answer by their offsets,
        // which the rewrite changes.
        if (const FolderState& fs = folder_state();
            fs.settle_references && fs.settle_references(f, text != nullptr) < 0)
            return UPDATE_FAILED;
        const int r = rewrite_folder(f, text, leaving);
        if (r != retry_update) return r;
    }
    error_message(MSG_ERROR, CATMSG(24206), abbrev_path(f.mf_name).c_str());
    return UPDATE_FAILED;
}

namespace {

struct LockedFlag {
    msg_folder& f;
    explicit LockedFlag(msg_folder& folder) : f(folder) { f.mf_flags |= MF_LOCKED; }
    ~LockedFlag() { f.mf_flags &= ~MF_LOCKED; }
    LockedFlag(const LockedFlag&) = delete;
    LockedFlag& operator=(const LockedFlag&) = delete;
};

int rewrite_folder(msg_folder& f, const char* text, bool leaving) {
    const bool is_spool = is_spool_folder(f);
    const std::string& name = f.mf_name;
    const int when_refused = leaving ? UPDATE_WRITTEN : UPDATE_FAILED;

    std::optional<std::string> mbox;
    if (is_spool && !var_set("hold")) mbox = mbox_path();
    if (check_update_space(name, mbox ? &*mbox : nullptr, is_spool) < 0) {
        errno = ENOSPC;
        error_message(MSG_SYS_ERROR, CATMSG(24393), abbrev_path(name).c_str());
        return UPDATE_FAILED;
    }

    // The folder file, locked, and compared once more with what was loaded.
    bool created = false;
    MboxLockResult got = mbox_lock_acquire(name, MboxLockKind::Write);
    if (got.status == MboxLockStatus::Missing) {
        got = mbox_lock_acquire(name, MboxLockKind::Append);
        created = true;
    }
    if (got.status != MboxLockStatus::Locked) {
        if (text && leaving && ask_confirm(6, CATMSG(24176), abbrev_path(name).c_str(), text) != 1)
            return UPDATE_FAILED;
        error_message(MSG_SYS_ERROR, CATMSG(24177), abbrev_path(name).c_str());
        return when_refused;
    }
    MailboxLock& lock = *got.lock;
    struct stat old {};
    if (fstat(lock.fd(), &old) != 0) {
        error_message(MSG_SYS_ERROR, CATMSG(24177), abbrev_path(name).c_str());
        return when_refused;
    }
    if (created ? old.st_size != 0 : stamp_differs(f.mf_stamp, old)) return retry_update;
    const int64_t known_end = created ? 0 : read_to(f);
    const int64_t file_end = old.st_size;

    char* resolved = realpath(name.c_str(), nullptr);
    const std::string real = resolved ? resolved : name;
    free(resolved);
    Target target;
    if (!open_target(target, real, old)) {
        error_message(MSG_SYS_ERROR, CATMSG(24177), abbrev_path(name).c_str());
        return when_refused;
    }
    FILE* out = fdopen(dup(target.fd), "w");
    if (!out) {
        error_message(MSG_SYS_ERROR, CATMSG(24177), abbrev_path(name).c_str());
        return when_refused;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> out_closer(out, std::fclose);

    std::optional<MailboxLock> mbox_lock;
    FILE* mbox_fp = nullptr;
    MboxUndo undo;  // after the stream is closed
    std::unique_ptr<FILE, int (*)(FILE*)> mbox_closer(nullptr, std::fclose);
    if (mbox) {
        MboxLockResult m = mbox_lock_acquire(*mbox, MboxLockKind::Append);
        struct stat mst {};
        if (m.status == MboxLockStatus::Locked && fstat(m.lock->fd(), &mst) == 0 &&
            (mbox_fp = fdopen(dup(m.lock->fd()), "a")) != nullptr) {
            mbox_lock = std::move(m.lock);
            mbox_closer.reset(mbox_fp);
            undo.fd = mbox_lock->fd();
            undo.size = mst.st_size;
        } else {
            error_message(MSG_SYS_ERROR, CATMSG(24180), mbox->c_str());
            mbox.reset();
        }
    }

    LockedFlag locked(f);
    ov_engine().engine_flags &= ~EF_STOP;
    print(CATMSG(24183), abbrev_path(name).c_str());

    const uint32_t flags = COPY_UPDATE_STATUS | COPY_FAST | (leaving ? 0u : uint32_t{COPY_KEEP_NEW});
    WritePass pass;
    // A folder that keeps an index begins with it; the index promises the
    // sizes the messages take after it, and a write that comes out other
    // than promised is made again without the index.
    const int64_t promised = wants_embedded_index(f, is_spool) ? write_embedded_index(out, flags) : -1;
    const int64_t index_end = promised >= 0 ? static_cast<int64_t>(ftello(out)) : 0;
    bool ok = write_messages(out, mbox_fp, flags, is_spool, pass) == 0;
    if (ok && promised >= 0 && static_cast<int64_t>(ftello(out)) - index_end != promised) {
        ok = std::fflush(out) == 0 && ftruncate(target.fd, 0) == 0 && fseeko(out, 0, SEEK_SET) == 0;
        pass = WritePass{};
        ok = ok && write_messages(out, mbox_fp, flags, is_spool, pass) == 0;
    }
    const int64_t msgs_end = ok ? static_cast<int64_t>(ftello(out)) : 0;
    // What the folder holds beyond the messages it knows goes along as it is.
    if (ok && known_end < file_end && !copy_range(lock.fd(), known_end, file_end, out)) {
        error_message(MSG_SYS_ERROR, CATMSG(24201), abbrev_path(name).c_str(), CATMSG(24203));
        ok = false;
    }
    if (ok && (std::fflush(out) != 0 || std::ferror(out))) {
        error_message(MSG_SYS_ERROR, CATMSG(24201), abbrev_path(name).c_str(),
                      is_spool ? CATMSG(24202) : CATMSG(24203));
        ok = false;
    }
    const int64_t new_size = ok ? static_cast<int64_t>(ftello(out)) : 0;
    out_closer.reset();
    // The mbox holds the moved messages for good before the folder loses them.
    if (ok && mbox_fp && (std::fflush(mbox_fp) != 0 || std::ferror(mbox_fp) || fsync(fileno(mbox_fp)) != 0)) {
        error_message(MSG_SYS_ERROR, "%s", CATMSG(24186));
        if (stdin_is_terminal() && !f.mf_tmpname.empty())
            print(CATMSG(24187), f.mf_tmpname.c_str(), abbrev_path(name).c_str());
        ok = false;
    }

    const bool remove_file = ok && new_size == 0 && !is_spool && !var_set("save_empty");
    struct timespec when {};
    if (ok && !remove_file) {
        if (!target.in_place) {
            if (!set_times(target.fd, when) || fsync(target.fd) != 0 ||
                rename(target.path.c_str(), real.c_str()) != 0) {
                error_message(MSG_SYS_ERROR, CATMSG(24201), abbrev_path(name).c_str(),
                              is_spool ? CATMSG(24202) : CATMSG(24203));
                ok = false;
            } else {
                target.path.clear();
                (void)fsync_dir(path_dirname(real));
            }
        } else if (fsync(target.fd) != 0) {
            error_message(MSG_SYS_ERROR, CATMSG(24201), abbrev_path(name).c_str(),
                          is_spool ? CATMSG(24202) : CATMSG(24203));
            ok = false;
        } else {
            // Room first, so that a full disk or a size limit stops the
            // rewrite before a byte of the folder is touched.
            int err = 0;
            if (new_size > file_end) {
                err = posix_fallocate(lock.fd(), 0, new_size);
                if (err != 0 && err != EOPNOTSUPP && err != EINVAL) {
                    (void)ftruncate(lock.fd(), file_end);
                } else {
                    err = 0;
                }
            }
            if (err != 0) {
                errno = err;
                error_message(MSG_SYS_ERROR, CATMSG(24201), abbrev_path(name).c_str(),
                              is_spool ? CATMSG(24202) : CATMSG(24203));
                ok = false;
            } else if (!copy_over(target.fd, lock.fd(), new_size) || ftruncate(lock.fd(), new_size) != 0 ||
                       !set_times(lock.fd(), when) || fsync(lock.fd()) != 0) {
                // Nothing is cut off after a failed write: the folder keeps
                // its length, and the new content stays where it is.
                error_message(MSG_SYS_ERROR, CATMSG(24201), abbrev_path(name).c_str(),
                              is_spool ? CATMSG(24202) : CATMSG(24203));
                print(CATMSG(24204), target.path.c_str());
                target.path.clear();
                ok = false;
            }
        }
    }
    if (!ok) {
        // The buffered rest of the mbox stream must not reach the file
        // after it is cut back.
        mbox_closer.reset();
        tell_where_messages_are(f, is_spool);
        return UPDATE_FAILED;
    }
    undo.fd = -1;

    for (int i : pass.moved_msgs) f.mf_msgs[static_cast<size_t>(i)].m_flags |= DELETED;
    f.mf_flags &= ~MF_NEEDS_UPDATE;
    int result = UPDATE_WRITTEN;
    print(": ");
    if (remove_file) {
        if (unlink(real.c_str()) == 0) {
            print("%s", CATMSG(24197));
            result = UPDATE_REMOVED;
        }
    } else if (pass.kept == 1) {
        print("%s", CATMSG(24378));
    } else if (pass.kept > 1) {
        print(CATMSG(24195), pass.kept);
    } else {
        print("%s", CATMSG(24198));
    }
    if (pass.moved == 1) print(CATMSG(24199), pass.moved, mbox->c_str());
    else if (pass.moved > 1) print(CATMSG(24200), pass.moved, mbox->c_str());

    msg_rec& spare = f.mf_msgs[static_cast<size_t>(f.mf_group.msg_cnt)];
    spare.m_offset = msgs_end;
    f.mf_csize = msgs_end;
    struct stat now {};
    if (result != UPDATE_REMOVED && stat(real.c_str(), &now) == 0) take_stamp(f, now);
    else f.mf_stamp = FileStamp{};
    note_loaded_end(f);
    if (is_spool) mail_check_state().last_spool_size = result == UPDATE_REMOVED ? int64_t{0} : new_size;
    return result;
}

}  // namespace
