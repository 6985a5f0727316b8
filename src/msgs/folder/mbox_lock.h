#pragma once
// Mailbox locking: what every load of new data from, append to and rewrite
// of a mailbox file holds while it works, so that a delivery agent never
// writes into a message we are reading and we never read half a delivery.
//
// A lock is two locks, taken the way the system's delivery agents take
// them:
// - an fcntl lock over the whole file, taken first.  Writers take F_WRLCK
//   on a descriptor opened for reading and writing.  A reader (the load of
//   new data) takes F_RDLCK on a descriptor opened read-only: a read lock
//   conflicts with the write lock of a delivery agent, so it excludes every
//   writer and needs no write permission on the file.  The lock is an
//   open-file-description lock (F_OFD_SETLK), so closing some other
//   descriptor of the same file in this process (a stream the caller opened
//   on the path) does not drop it.  Only where the kernel lacks those does
//   it fall back to a classic F_SETLK lock, which such a close does drop.
// - a flock lock on the same descriptor (shared for a reader, exclusive for
//   a writer), for the programs that lock with flock alone; on Linux it is
//   independent of the fcntl lock.
// - a dot-lock: the file "<path>.lock", created exclusively and holding our
//   process id in decimal and a line end.  Taken by readers and writers
//   alike.  A lock file older than mbox_lock_stale_age, or whose recorded
//   process id is not a living process on this host, or is ours (a lock
//   file this process left: it never waits for itself), is stale: it is
//   removed and the lock taken over.  A lock file recording 0 or text that
//   is no process id is judged by its age alone.  Where the mailbox's
//   directory takes no new file from us (a system spool writable only by
//   the delivery agents' group, a read-only file system), the fcntl lock
//   is held alone; the debug trace says so.  A live lock file found there
//   is still waited for; a stale one, which we may not remove, is passed
//   over.
//
// All are tried without blocking, together: when any is taken by
// someone else, whatever was got in that round is let go again and the
// attempt repeats after a pause that grows to a quarter of a second, until
// the time limit is reached.  Waiting while holding one of the two could
// deadlock against a program that takes them in the other order.
//
// Callers must check again, once they hold the lock, whatever they judged
// from the file before it (its size, mtime and inode against what was loaded
// or written before): the file may have changed while they waited.  The
// lock guarantees only that the descriptor it holds is the file at the path
// at the moment the lock was got.
//
// A rewrite that replaces the file by renaming a new one over it keeps the
// lock until after the rename: the fcntl lock then stays on the old file,
// the dot-lock keeps its name "<path>.lock" and keeps everyone out of the
// new file until release.  A waiter that got the old file's fcntl lock
// notices the replacement, opens the new file and locks that.  A rewrite in
// place (where the directory takes no new file) writes through fd() of a
// Write lock.
//
// A lock is not re-entrant: a second writer's lock of the same mailbox in
// this process waits for the first's fcntl lock like any other program
// would; the lock file alone, holding our own process id, is taken over.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "msgs/mime/mail_result.h"

// How long a dot-lock stays valid without being touched.
inline constexpr std::chrono::seconds mbox_lock_stale_age{300};

// The waiting limit when the caller names none: the locking part of the
// engine record.
struct MboxLockSettings {
    std::chrono::milliseconds timeout{30000};
};
MboxLockSettings& ov_mbox_lock_settings();

enum class MboxLockKind {
    Read,    // loading new data: O_RDONLY, F_RDLCK
    Write,   // rewriting: O_RDWR, F_WRLCK; the file must exist
    Append,  // appending: O_RDWR | O_APPEND, F_WRLCK; a missing file is
             // created, mode 0600
};

// A held mailbox lock.  Releases both locks and closes its descriptor when
// destroyed (or at release()); moving hands the lock on.
class MailboxLock {
public:
    MailboxLock(MailboxLock&& other) noexcept;
    MailboxLock& operator=(MailboxLock&& other) noexcept;
    MailboxLock(const MailboxLock&) = delete;
    MailboxLock& operator=(const MailboxLock&) = delete;
    ~MailboxLock();

    // The locked file, opened as the kind says and positioned at its start
    // (an Append descriptor writes at the end whatever its position).  It
    // belongs to the lock: the caller may read, write and seek it, and may
    // dup it, but must not close it.  Data written through it must be
    // complete (and fsynced where that matters) before release.
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    MboxLockKind kind() const { return kind_; }
    // False when the directory took no lock file and only the fcntl lock is
    // held.
    bool has_dot_lock() const { return !dot_path_.empty(); }

    // Touches the lock file (while it is still the one this lock made), so
    // that a lock held through a long copy does not become stale.  Each call
    // is a system call: loops under the lock call it about once a minute.
    void refresh();

    // Removes the lock file (only while it is still the one this lock made;
    // one taken over by another program after it went stale stays), drops
    // the fcntl lock and closes the descriptor.  Afterwards the lock is
    // empty: fd() is -1 and a second release does nothing.
    void release() noexcept;

private:
    friend MailValue<MailboxLock> mbox_lock_acquire(const std::string&, MboxLockKind,
                                                    std::optional<std::chrono::milliseconds>);
    MailboxLock() = default;

    std::string path_;
    std::string dot_path_;  // empty when no dot-lock is held
    int fd_ = -1;
    MboxLockKind kind_ = MboxLockKind::Read;
    bool ofd_ = true;    // F_OFD_SETLK, else a classic F_SETLK lock
    dev_t dot_dev_ = 0;  // the lock file this lock created
    ino_t dot_ino_ = 0;
    std::string dot_text_;  // what it holds: our process id, or nothing
};

// Locks the mailbox at `path` for `kind`, waiting at most `timeout` (by
// default ov_mbox_lock_settings().timeout; zero tries once).  The lock, or
// a failure (msgs/mime/mail_result.h) naming the file:
//   missing      the file does not exist (Read and Write; errno ENOENT)
//   busy         someone else held it for the whole time
//   interrupted  a signal or a stop request ended the wait, which ends
//                early when a signal is pending or the engine's stop bit
//                is set after a failed attempt
//   system       a system call failed (errno in the result)
// Nothing is shown here: the caller reports the failure, or one of its own.
[[nodiscard]] MailValue<MailboxLock> mbox_lock_acquire(
    const std::string& path, MboxLockKind kind,
    std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// Whether a process other than this one has the file of `fd` open (one of
// the user's own, whose descriptors the system lets us see): a mail reader
// that opened the mailbox and waits for its lock, say.  True also when it
// cannot be told (no /proc), so that a caller keeps what it would remove.
[[nodiscard]] bool file_open_elsewhere(int fd);
