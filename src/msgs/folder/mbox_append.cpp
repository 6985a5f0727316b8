/*
 * Writes mail to a folder file through a stdio stream, in a way that a failure can undo.
 * append_open sets the stream on a newly created file, on the end of the locked mailbox, or on a
 * stage whose contents later overwrite the mailbox. Between open and close, append_checkpoint
 * flushes and moves the point an append is cut back to, and append_separate supplies the empty
 * line before the next message. append_close takes the record over and either completes the write
 * or rolls it back.
 */
#include "msgs/folder/mbox_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "compat/pathname.h"
#include "general/catalog.h"
#include "general/report.h"
#include "msgs/folder/folder_rewrite.h"

namespace {

// With SIGXFSZ ignored, a write past the file size limit fails with EFBIG and reaches the rollback
// in append_close, where the default action would kill the process mid-write.
void ignore_xfsz(AppendFile& f) {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    f.xfsz_saved = sigaction(SIGXFSZ, &ign, &f.old_xfsz) == 0;
}

MailResult open_failure(const std::string& path, int err) {
    return mail_failure(err == EEXIST ? MailCode::missing : MailCode::system, err, MSG_SYS_ERROR,
                        CATMSG(26644), path.c_str());
}

// A stream over a descriptor of our own (the lock keeps its own one).
FILE* stream_on(int fd) {
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    FILE* fp = ::fdopen(copy, "a");
    if (!fp) ::close(copy);
    return fp;
}

// Whether the file of `fd`, of `size` bytes, ends with an empty line.
bool tail_blank(int fd, int64_t size) {
    // An empty file needs no separator. "abc\n\n" (5 bytes) is read from offset 3 and counts as
    // blank; "abc\n" yields "c\n" and does not. A failed read counts as not blank.
    if (size == 0) return true;
    char tail[2] = {0, 0};
    const int64_t from = size >= 2 ? size - 2 : 0;
    const ssize_t got = ::pread(fd, tail, static_cast<size_t>(size - from), from);
    if (got <= 0) return false;
    if (size == 1) return tail[0] == '\n';
    return tail[0] == '\n' && tail[1] == '\n';
}

// The staged contents written over the file, which keeps its inode.  The
// lock's descriptor appends only: the rewrite goes through one of its own,
// which must be the locked file.
MailResult replace_in_place(AppendFile& f) {
    struct stat staged {};
    struct stat locked {};
    struct stat mine {};
    if (::fstat(f.stage->fd(), &staged) != 0 || ::fstat(f.lock->fd(), &locked) != 0)
        return open_failure(f.path, errno);
    const int fd = ::open(f.real_path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return open_failure(f.path, errno);
    // The path may name another file since the lock was taken; overwriting that one would bypass
    // the lock, so the attempt ends with EBUSY.
    if (::fstat(fd, &mine) != 0 || mine.st_dev != locked.st_dev || mine.st_ino != locked.st_ino) {
        ::close(fd);
        return open_failure(f.path, EBUSY);
    }
    MailResult done = apply_stage(*f.stage, f.real_path, fd, locked.st_size, staged.st_size);
    ::close(fd);
    return done;
}

}  // namespace

AppendFile::~AppendFile() {
    if (fp) std::fclose(fp);
    if (xfsz_saved) sigaction(SIGXFSZ, &old_xfsz, nullptr);
}

MailValue<std::unique_ptr<AppendFile>> append_open(const std::string& path, AppendMode mode) {
    auto f = std::make_unique<AppendFile>();
    f->path = path;
    f->mode = mode;
    struct stat st {};
    // Noted before the lock is taken, so append_close can tell a file that was there beforehand.
    // lstat counts a dangling link as existing.
    f->existed = ::lstat(path.c_str(), &st) == 0;
    if (mode == AppendMode::New) {
        if (f->existed) return open_failure(path, EEXIST);
        // O_EXCL settles the race with the lstat above: a file created in between fails here with
        // EEXIST and is left alone.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return open_failure(path, errno);
        f->fp = ::fdopen(fd, "w");
        if (!f->fp) {
            ::close(fd);
            ::unlink(path.c_str());
            return open_failure(path, ENOMEM);
        }
        ignore_xfsz(*f);
        return f;
    }

    MailValue<MailboxLock> got = mbox_lock_acquire(path, MboxLockKind::Append);
    if (!got.ok()) return got.take_result();
    f->lock = std::move(*got);
    // Mail appended to a folder whose rewrite was left under way would be
    // cut off when the rewrite is finished: it is finished first.
    MailValue<bool> finished = finish_rewrite(path, f->lock->fd());
    if (!finished.ok()) return finished.take_result();
    (void)mail_report(finished.take_result());
    // Measured under the lock and after finish_rewrite, which can change the length: old_size is
    // where append_close truncates.
    struct stat now {};
    if (::fstat(f->lock->fd(), &now) != 0) return open_failure(path, errno);
    f->old_size = now.st_size;
    f->ends_blank = tail_blank(f->lock->fd(), now.st_size);
    ignore_xfsz(*f);
    if (mode == AppendMode::Append) {
        f->fp = stream_on(f->lock->fd());
        if (!f->fp) return open_failure(path, errno);
        return f;
    }
    // Replace: the new contents go to a stage first.
    char* resolved = ::realpath(path.c_str(), nullptr);
    f->real_path = resolved ? resolved : path;
    std::free(resolved);
    f->stage = std::make_unique<RewriteStage>();
    if (MailResult staged = open_stage(f->real_path, *f->stage); !staged.ok()) return staged;
    // The stream gets a duplicate, so closing it leaves the stage's own descriptor open for
    // replace_in_place.
    const int fd = ::fcntl(f->stage->fd(), F_DUPFD_CLOEXEC, 0);
    f->fp = fd < 0 ? nullptr : ::fdopen(fd, "w");
    if (!f->fp) {
        if (fd >= 0) ::close(fd);
        return open_failure(path, fd < 0 ? errno : ENOMEM);
    }
    return f;
}

MailResult append_checkpoint(AppendFile& f) {
    assert(f.fp);
    if (std::fflush(f.fp) != 0 || std::ferror(f.fp))
        return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, "%s", CATMSG(26659));
    const int fd = f.lock ? f.lock->fd() : ::fileno(f.fp);
    struct stat st {};
    if (::fstat(::fileno(f.fp), &st) != 0)
        return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, "%s", CATMSG(26659));
    // Moves the rollback point: opened at 1000 bytes and checkpointed at 1500, a later failure
    // cuts back to 1500. The other modes have no partial rollback.
    if (f.mode == AppendMode::Append) f.old_size = st.st_size;
    f.ends_blank = tail_blank(f.mode == AppendMode::Append ? fd : ::fileno(f.fp), st.st_size);
    return {};
}

// Looks at the file, not at the stream's buffer, so unflushed text is not seen; ends_blank stays
// true until the next checkpoint measures again. After "abc" it writes two newlines, after "abc\n"
// one.
void append_separate(AppendFile& f) {
    if (!f.fp || f.ends_blank) return;
    const int fd = f.lock && f.mode == AppendMode::Append ? f.lock->fd() : ::fileno(f.fp);
    struct stat st {};
    char last = '\n';
    if (::fstat(fd, &st) == 0 && st.st_size > 0) (void)::pread(fd, &last, 1, st.st_size - 1);
    std::fputs(last == '\n' ? "\n" : "\n\n", f.fp);
    f.ends_blank = true;
}

MailResult append_close(std::unique_ptr<AppendFile> f, bool ok) {
    int err = 0;
    if (ok && f->fp) {
        // ferror also catches an earlier failed write that this flush would not repeat. EIO stands
        // in when errno is zero, since err must be nonzero to count as a failure.
        if (std::fflush(f->fp) != 0 || std::ferror(f->fp)) err = errno ? errno : EIO;
        if (!err && ::fsync(::fileno(f->fp)) != 0) err = errno;
    }
    // Closed before any truncation, because fclose flushes what is still buffered and would
    // otherwise put it back after the cut.
    if (f->fp && std::fclose(f->fp) != 0 && !err && ok) err = errno ? errno : EIO;
    f->fp = nullptr;
    MailResult result;
    if (!ok) result = MailResult(MailCode::cancelled);
    if (ok && err) {
        result = mail_failure(MailCode::system, err, MSG_SYS_ERROR, "%s", CATMSG(26659));
        ok = false;
    }
    // By now the stage is flushed and synced, so the mailbox is not touched until its replacement
    // is complete.
    if (ok && f->mode == AppendMode::Replace) {
        result = replace_in_place(*f);
        ok = result.ok();
    }
    if (!ok) {
        switch (f->mode) {
        case AppendMode::Append:
            if (f->lock && ::ftruncate(f->lock->fd(), f->old_size) != 0) {
                MailResult cut = open_failure(f->path, errno);
                if (result.reports().empty())
                    result = std::move(cut);
                else
                    result.add(std::move(cut));
            }
            // A nonzero old_size means mail was already there or a checkpoint kept some, so the
            // file stays.
            if (!f->existed && f->old_size == 0) ::unlink(f->path.c_str());
            break;
        case AppendMode::New:
            ::unlink(f->path.c_str());
            break;
        case AppendMode::Replace:
            break;  // the stage goes with the record (or stays for the roll-forward)
        }
    }
    // Released last, so that the rewrite or the cut happens under the lock.
    if (f->lock) f->lock->release();
    return result;
}
