#include "msgs/folder/mbox_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "msgs/mime/mail_result.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/signals.h"

namespace {

using Clock = std::chrono::steady_clock;

// The pauses between tries grow from the first to the longest; the
// longest is the slice after which the front end's blocking hook runs.
constexpr std::chrono::milliseconds first_pause{5};
constexpr std::chrono::milliseconds longest_pause{100};

enum class Try { got, busy, error };
enum class Dot { made, busy, unwritable, error };

// The errors of a directory that lets us make or remove no file in it.
bool refuses_files(int err) {
    return err == EACCES || err == EPERM || err == EROFS;
}

int open_flags(MboxLockKind kind) {
    switch (kind) {
        case MboxLockKind::Read:
            return O_RDONLY | O_CLOEXEC;
        case MboxLockKind::Write:
            return O_RDWR | O_CLOEXEC;
        case MboxLockKind::Append:
            return O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC;
    }
    return O_RDONLY | O_CLOEXEC;
}

Try try_fcntl(int fd, MboxLockKind kind, bool& ofd) {
    struct flock fl {};
    fl.l_type = kind == MboxLockKind::Read ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (ofd) {
        if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return Try::got;
        if (errno == EAGAIN || errno == EACCES) return Try::busy;
        if (errno != EINVAL) return Try::error;
        ofd = false;  // a kernel without open-file-description locks
    }
    if (fcntl(fd, F_SETLK, &fl) == 0) return Try::got;
    return errno == EAGAIN || errno == EACCES ? Try::busy : Try::error;
}

// The lock of programs that use flock: shared for a reader, exclusive for a
// writer, on the same descriptor.
Try try_flock(int fd, MboxLockKind kind) {
    for (;;) {
        if (flock(fd, (kind == MboxLockKind::Read ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0)
            return Try::got;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? Try::busy : Try::error;
    }
}

void drop_fcntl(int fd, bool ofd) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    (void)fcntl(fd, ofd ? F_OFD_SETLK : F_SETLK, &fl);
}

std::string pid_text(pid_t pid) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld\n", static_cast<long>(pid));
    return buf;
}

// The first bytes of a lock file, enough for any process id; empty when it
// is no regular file or cannot be read.  Never blocks, not even on a FIFO.
std::string lock_text(const std::string& dot) {
    int fd = open(dot.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buf[32];
        ssize_t n;
        do n = read(fd, buf, sizeof buf);
        while (n < 0 && errno == EINTR);
        if (n > 0) text.assign(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

// The process id a lock file records: decimal digits, blanks around them;
// 0 for anything else.
pid_t recorded_pid(const std::string& text) {
    std::size_t i = 0, n = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < n && blank(text[i])) ++i;
    long long value = 0;
    std::size_t digits = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) return 0;
    }
    while (i < n && blank(text[i])) ++i;
    if (digits == 0 || i != n) return 0;
    return static_cast<pid_t>(value);
}

// A lock file of our own process id is one a lock of ours left behind:
// judged after the fcntl lock is got, it guards nothing against us, and
// waiting for it would be waiting for ourselves.
bool stale(const struct stat& st, const std::string& text) {
    const std::time_t now = std::time(nullptr);
    if (now - st.st_mtime >= mbox_lock_stale_age.count()) return true;
    pid_t pid = recorded_pid(text);
    if (pid == getpid()) return true;
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

bool same_stamp(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void trace(const char* format, const std::string& name) {
    if (ov_engine().debug_level) debug_print(format, name.c_str());
}

// One try at the lock file.  A stale one is removed and the try made again;
// losing that race twice counts as busy.
Dot try_dot(const std::string& dot, dev_t& dev, ino_t& ino, std::string& written) {
    for (int round = 0; round < 3; ++round) {
        int fd = open(dot.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            written = pid_text(getpid());
            struct stat st {};
            // A lock file without its process id still locks, judged by its age.
            if (write(fd, written.data(), written.size()) != static_cast<ssize_t>(written.size())) {
                trace("%s: the lock file holds no process id\n", dot);
                written.clear();
                (void)ftruncate(fd, 0);
            }
            const bool known = fstat(fd, &st) == 0;
            const int saved = errno;
            close(fd);
            if (!known) {
                (void)unlink(dot.c_str());
                errno = saved;
                return Dot::error;
            }
            dev = st.st_dev;
            ino = st.st_ino;
            return Dot::made;
        }
        if (errno != EEXIST) return refuses_files(errno) ? Dot::unwritable : Dot::error;

        struct stat seen {};
        if (lstat(dot.c_str(), &seen) != 0) {
            if (errno == ENOENT) continue;
            return Dot::error;
        }
        if (!stale(seen, lock_text(dot))) return Dot::busy;
        // Remove it only while it is still the file judged stale; a lock made
        // meanwhile by its rightful taker stays.
        struct stat again {};
        if (lstat(dot.c_str(), &again) != 0 || !same_stamp(seen, again)) continue;
        if (unlink(dot.c_str()) != 0) {
            if (errno == ENOENT) continue;
            // A stale lock file we may not remove guards nothing: go on as
            // in a directory that takes no lock file.
            return refuses_files(errno) ? Dot::unwritable : Dot::error;
        }
        trace("%s: took over a stale lock file\n", dot);
    }
    return Dot::busy;
}

bool same_file(int fd, const std::string& path, bool& missing) {
    struct stat held {
    }, now{};
    missing = false;
    if (fstat(fd, &held) != 0) return false;
    if (stat(path.c_str(), &now) != 0) {
        missing = errno == ENOENT;
        return false;
    }
    return held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

void pause_for(std::chrono::milliseconds wait) {
    struct timespec ts {};
    ts.tv_sec = static_cast<std::time_t>(wait.count() / 1000);
    ts.tv_nsec = static_cast<long>(wait.count() % 1000) * 1000000L;
    (void)nanosleep(&ts, nullptr);  // a signal cuts it short; the caller looks
}

}  // namespace

MboxLockSettings& ov_mbox_lock_settings() {
    return ov_state<MboxLockSettings>();
}

MailboxLock::MailboxLock(MailboxLock&& other) noexcept
    : path_(std::move(other.path_)),
      dot_path_(std::move(other.dot_path_)),
      fd_(other.fd_),
      kind_(other.kind_),
      ofd_(other.ofd_),
      dot_dev_(other.dot_dev_),
      dot_ino_(other.dot_ino_),
      dot_text_(std::move(other.dot_text_)) {
    other.fd_ = -1;
    other.dot_path_.clear();
}

MailboxLock& MailboxLock::operator=(MailboxLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        dot_path_ = std::move(other.dot_path_);
        fd_ = other.fd_;
        kind_ = other.kind_;
        ofd_ = other.ofd_;
        dot_dev_ = other.dot_dev_;
        dot_ino_ = other.dot_ino_;
        dot_text_ = std::move(other.dot_text_);
        other.fd_ = -1;
        other.dot_path_.clear();
    }
    return *this;
}

MailboxLock::~MailboxLock() {
    release();
}

void MailboxLock::refresh() {
    if (dot_path_.empty()) return;
    struct stat st {};
    if (lstat(dot_path_.c_str(), &st) == 0 && st.st_dev == dot_dev_ && st.st_ino == dot_ino_)
        (void)utimensat(AT_FDCWD, dot_path_.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}

void MailboxLock::release() noexcept {
    const int saved = errno;
    if (!dot_path_.empty()) {
        // After the lock went stale someone may have taken it over, and the
        // new lock file may even have got our old inode number: the recorded
        // process id tells them apart.
        struct stat st {};
        if (lstat(dot_path_.c_str(), &st) == 0 && st.st_dev == dot_dev_ && st.st_ino == dot_ino_ &&
            lock_text(dot_path_) == dot_text_)
            (void)unlink(dot_path_.c_str());
        dot_path_.clear();
    }
    if (fd_ >= 0) {
        (void)flock(fd_, LOCK_UN);
        drop_fcntl(fd_, ofd_);
        close(fd_);
        fd_ = -1;
    }
    errno = saved;
}

MailValue<MailboxLock> mbox_lock_acquire(const std::string& path, MboxLockKind kind,
                                         std::optional<std::chrono::milliseconds> timeout) {
    const std::chrono::milliseconds limit = timeout ? *timeout : ov_mbox_lock_settings().timeout;
    const auto deadline = Clock::now() + limit;
    const std::string dot = path + ".lock";
    MailboxLock lock;
    lock.path_ = path;
    lock.kind_ = kind;
    auto pause = first_pause;

    // Whatever was got goes again before the failure is handed back.
    auto fail = [&](MailResult failure) {
        lock.release();
        return failure;
    };
    auto missing = [&] {
        return fail(
            mail_failure(MailCode::missing, ENOENT, MSG_SYS_ERROR, CATMSG(27502), path.c_str()));
    };

    for (;;) {
        if (lock.fd_ < 0) {
            lock.fd_ = open(path.c_str(), open_flags(kind), 0600);
            if (lock.fd_ < 0) {
                const int err = errno;
                if (err == ENOENT && kind != MboxLockKind::Append) return missing();
                return fail(mail_failure(MailCode::system, err, MSG_SYS_ERROR, CATMSG(27502),
                                         path.c_str()));
            }
        }

        Try got = try_fcntl(lock.fd_, kind, lock.ofd_);
        if (got == Try::error) {
            const int err = errno;
            return fail(
                mail_failure(MailCode::system, err, MSG_SYS_ERROR, CATMSG(27502), path.c_str()));
        }
        if (got == Try::got) {
            got = try_flock(lock.fd_, kind);
            if (got == Try::error) {
                const int err = errno;
                return fail(mail_failure(MailCode::system, err, MSG_SYS_ERROR, CATMSG(27502),
                                         path.c_str()));
            }
            if (got == Try::busy) drop_fcntl(lock.fd_, lock.ofd_);
        }
        if (got == Try::got) {
            Dot d = try_dot(dot, lock.dot_dev_, lock.dot_ino_, lock.dot_text_);
            if (d == Dot::error) {
                const int err = errno;
                return fail(
                    mail_failure(MailCode::system, err, MSG_SYS_ERROR, CATMSG(27503), dot.c_str()));
            }
            if (d == Dot::made || d == Dot::unwritable) {
                if (d == Dot::made)
                    lock.dot_path_ = dot;
                else
                    trace(
                        "%s: no lock file can be made beside it; the fcntl lock alone guards it\n",
                        path);
                bool gone = false;
                if (same_file(lock.fd_, path, gone)) {
                    (void)lseek(lock.fd_, 0, SEEK_SET);
                    return MailValue<MailboxLock>(std::move(lock));
                }
                // Replaced (renamed over) or removed while we waited: what we
                // locked is no longer the mailbox.  Start again on the file
                // that is there now.
                lock.release();
                if (gone && kind != MboxLockKind::Append) return missing();
                if (Clock::now() < deadline) continue;
            } else {
                (void)flock(lock.fd_, LOCK_UN);
                drop_fcntl(lock.fd_, lock.ofd_);
            }
        }

        const auto now = Clock::now();
        if (now >= deadline) {
            return fail(mail_failure(MailCode::busy, 0, MSG_WARNING, CATMSG(27500), path.c_str(),
                                     static_cast<double>(limit.count()) / 1000.0));
        }
        if (signals_pending() || (ov_engine().engine_flags & EF_STOP))
            return fail(
                mail_failure(MailCode::interrupted, 0, MSG_WARNING, CATMSG(27501), path.c_str()));
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                    std::chrono::milliseconds(1);
        pause_for(std::min(pause, left));
        pause = std::min(pause * 2, longest_pause);
        gui_blocking_hook();
    }
}

bool file_open_elsewhere(int fd) {
    struct stat mine {};
    if (fstat(fd, &mine) != 0) return true;
    DIR* proc = opendir("/proc");
    if (!proc) return true;
    const std::string self = std::to_string(getpid());
    bool found = false;
    while (const dirent* p = readdir(proc)) {
        const std::string_view pid = p->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos ||
            pid == self)
            continue;
        const std::string fds = "/proc/" + std::string(pid) + "/fd";
        DIR* d = opendir(fds.c_str());
        if (!d) continue;  // another user's process, or one that ended
        while (const dirent* e = readdir(d)) {
            struct stat st {};
            if (e->d_name[0] == '.' || fstatat(dirfd(d), e->d_name, &st, 0) != 0) continue;
            if (st.st_dev == mine.st_dev && st.st_ino == mine.st_ino) {
                found = true;
                break;
            }
        }
        closedir(d);
        if (found) break;
    }
    closedir(proc);
    return found;
}
