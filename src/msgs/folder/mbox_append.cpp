#include "msgs/folder/mbox_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>

#include "compat/pathname.h"
#include "general/catalog.h"
#include "general/report.h"
#include "msgs/folder/folder_rewrite.h"

namespace {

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
    if (size == 0) return true;
    char tail[2] = {0, 0};
    const int64_t from = size >= 2 ? size - 2 : 0;
    const ssize_t got = ::pread(fd, tail, static_cast<size_t>(size - from), from);
    if (got <= 0) return false;
    if (size == 1) return tail[0] == '\n';
    return tail[0] == '\n' && tail[1] == '\n';
}

}  // namespace

AppendFile::~AppendFile() {
    if (fp) std::fclose(fp);
    if (!tmp_path.empty()) ::unlink(tmp_path.c_str());
    if (xfsz_saved) sigaction(SIGXFSZ, &old_xfsz, nullptr);
}

MailValue<std::unique_ptr<AppendFile>> append_open(const std::string& path, AppendMode mode) {
    auto f = std::make_unique<AppendFile>();
    f->path = path;
    f->mode = mode;
    struct stat st {};
    f->existed = ::lstat(path.c_str(), &st) == 0;
    if (mode == AppendMode::New) {
        if (f->existed) return open_failure(path, EEXIST);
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
    // Replace: a new file in the same directory, with the old one's mode.
    std::string tmpl = path_dirname(path) + "/.ovsaveXXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return open_failure(path, errno);
    f->tmp_path = tmpl;
    (void)::fchmod(fd, now.st_mode & 07777);
    f->fp = ::fdopen(fd, "w");
    if (!f->fp) {
        ::close(fd);
        return open_failure(path, ENOMEM);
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
    if (f.mode == AppendMode::Append) f.old_size = st.st_size;
    f.ends_blank = tail_blank(f.mode == AppendMode::Append ? fd : ::fileno(f.fp), st.st_size);
    return {};
}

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
        if (std::fflush(f->fp) != 0 || std::ferror(f->fp)) err = errno ? errno : EIO;
        if (!err && ::fsync(::fileno(f->fp)) != 0) err = errno;
    }
    if (f->fp && std::fclose(f->fp) != 0 && !err && ok) err = errno ? errno : EIO;
    f->fp = nullptr;
    MailResult result;
    if (!ok) result = MailResult(MailCode::cancelled);
    if (ok && err) {
        result = mail_failure(MailCode::system, err, MSG_SYS_ERROR, "%s", CATMSG(26659));
        ok = false;
    }
    if (ok && f->mode == AppendMode::Replace) {
        if (::rename(f->tmp_path.c_str(), f->path.c_str()) != 0) {
            result = open_failure(f->path, errno);
            ok = false;
        } else {
            f->tmp_path.clear();
        }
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
            if (!f->existed && f->old_size == 0) ::unlink(f->path.c_str());
            break;
        case AppendMode::New:
            ::unlink(f->path.c_str());
            break;
        case AppendMode::Replace:
            break;  // the temporary file goes with the record
        }
    }
    if (f->lock) f->lock->release();
    return result;
}
