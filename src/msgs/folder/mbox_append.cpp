#include "msgs/folder/mbox_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "compat/pathname.h"
#include "general/catalog.h"
#include "general/report.h"

namespace {

void ignore_xfsz(AppendFile& f) {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    f.xfsz_saved = sigaction(SIGXFSZ, &ign, &f.old_xfsz) == 0;
}

void report_open(const std::string& path, int err) {
    errno = err;
    error_message(MSG_SYS_ERROR, CATMSG(26644), path.c_str());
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

std::unique_ptr<AppendFile> append_open(const std::string& path, AppendMode mode, bool report) {
    auto f = std::make_unique<AppendFile>();
    auto report_open = [report](const std::string& p, int err) {
        if (report) ::report_open(p, err);
        errno = err;
    };
    f->path = path;
    f->mode = mode;
    struct stat st {};
    f->existed = ::lstat(path.c_str(), &st) == 0;
    if (mode == AppendMode::New) {
        if (f->existed) {
            report_open(path, EEXIST);
            return nullptr;
        }
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            report_open(path, errno);
            return nullptr;
        }
        f->fp = ::fdopen(fd, "w");
        if (!f->fp) {
            ::close(fd);
            ::unlink(path.c_str());
            report_open(path, ENOMEM);
            return nullptr;
        }
        ignore_xfsz(*f);
        return f;
    }

    MboxLockResult got = mbox_lock_acquire(path, MboxLockKind::Append);
    if (got.status != MboxLockStatus::Locked) return nullptr;
    f->lock = std::move(got.lock);
    struct stat now {};
    if (::fstat(f->lock->fd(), &now) != 0) {
        report_open(path, errno);
        return nullptr;
    }
    f->old_size = now.st_size;
    f->ends_blank = tail_blank(f->lock->fd(), now.st_size);
    ignore_xfsz(*f);
    if (mode == AppendMode::Append) {
        f->fp = stream_on(f->lock->fd());
        if (!f->fp) {
            report_open(path, errno);
            return nullptr;
        }
        return f;
    }
    // Replace: a new file in the same directory, with the old one's mode.
    std::string tmpl = path_dirname(path) + "/.ovsaveXXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        report_open(path, errno);
        return nullptr;
    }
    f->tmp_path = tmpl;
    (void)::fchmod(fd, now.st_mode & 07777);
    f->fp = ::fdopen(fd, "w");
    if (!f->fp) {
        ::close(fd);
        report_open(path, ENOMEM);
        return nullptr;
    }
    return f;
}

bool append_checkpoint(AppendFile& f) {
    if (!f.fp) return false;
    if (std::fflush(f.fp) != 0 || std::ferror(f.fp)) {
        error_message(MSG_SYS_ERROR, "%s", CATMSG(26659));
        return false;
    }
    const int fd = f.lock ? f.lock->fd() : ::fileno(f.fp);
    struct stat st {};
    if (::fstat(::fileno(f.fp), &st) != 0) return false;
    if (f.mode == AppendMode::Append) f.old_size = st.st_size;
    f.ends_blank = tail_blank(f.mode == AppendMode::Append ? fd : ::fileno(f.fp), st.st_size);
    return true;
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

bool append_close(std::unique_ptr<AppendFile> f, bool ok) {
    int err = 0;
    if (ok && f->fp) {
        if (std::fflush(f->fp) != 0 || std::ferror(f->fp)) err = errno ? errno : EIO;
        if (!err && ::fsync(::fileno(f->fp)) != 0) err = errno;
    }
    if (f->fp && std::fclose(f->fp) != 0 && !err && ok) err = errno ? errno : EIO;
    f->fp = nullptr;
    if (ok && err) {
        errno = err;
        error_message(MSG_SYS_ERROR, "%s", CATMSG(26659));
        ok = false;
    }
    if (ok && f->mode == AppendMode::Replace) {
        if (::rename(f->tmp_path.c_str(), f->path.c_str()) != 0) {
            report_open(f->path, errno);
            ok = false;
        } else {
            f->tmp_path.clear();
        }
    }
    if (!ok) {
        switch (f->mode) {
        case AppendMode::Append:
            if (f->lock && ::ftruncate(f->lock->fd(), f->old_size) != 0) {
                error_message(MSG_SYS_ERROR, CATMSG(26644), f->path.c_str());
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
    return ok;
}
