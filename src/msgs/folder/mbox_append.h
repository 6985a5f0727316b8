#pragma once
// Appending to a mailbox file: what every command that adds messages to a
// file (save, copy, write, undigest) writes through.
//
// An append holds the mailbox lock (msgs/mbox_lock.h, kind Append) from
// the open to the close, so a delivery agent never writes between our
// lines and a reader never sees half a message.  Every write is checked;
// a failed append truncates the file back to the size it had when the lock
// was taken, so the target is left as it was.  A replacing open (the force
// of save) writes the new contents to a stage and, only once they are
// complete, over the file in place (msgs/folder_rewrite.h), so a failure
// leaves the old contents and the file keeps its inode: a program that
// opened it and waits for the lock appends to the file, not to one that
// was replaced.
// A file that must be new (a name taken from a message) is created
// exclusively and never follows a symbolic link; one that exists already
// is refused.
//
// While an append is open the signal of the file-size limit is ignored, so
// that a write over the limit fails with an error instead of ending the
// program.

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "msgs/folder/folder_rewrite.h"
#include "msgs/folder/mbox_lock.h"
#include "msgs/mime/mail_result.h"

enum class AppendMode {
    Append,   // add to the end; a missing file is created (mode 0600)
    Replace,  // the file's contents become what is written
    New,      // the file must not exist yet
};

struct AppendFile {
    AppendFile() = default;
    AppendFile(AppendFile&&) = delete;
    ~AppendFile();

    std::string path;
    AppendMode mode = AppendMode::Append;
    FILE* fp = nullptr;           // where the caller writes (owned)
    int64_t old_size = 0;         // the size at the open or the last checkpoint
    bool ends_blank = true;       // the file is empty or ends with an empty line
    bool existed = false;         // the file existed before the open
    std::optional<MailboxLock> lock;
    std::string real_path;        // Replace: the file, its links resolved
    std::unique_ptr<RewriteStage> stage;  // Replace: the new contents
    struct sigaction old_xfsz {};
    bool xfsz_saved = false;
};

// Opens `path` for writing as `mode` says.  The open file, or a failure
// (msgs/mime/mail_result.h): the lock's own (msgs/mbox_lock.h), or one
// whose text is catalogue message 26644 with the path at MSG_SYS_ERROR
// (code system, or missing when the file must be new and exists already;
// the errno tells why).  Nothing is shown here.
[[nodiscard]] MailValue<std::unique_ptr<AppendFile>> append_open(const std::string& path,
                                                                 AppendMode mode);

// Makes what was written so far stay even when a later part fails: the
// stream is flushed and old_size and ends_blank are taken anew.  A failure
// (26659, "the message could not be written", with the errno) when the
// flush failed; nothing is then kept of what came after the last
// checkpoint.
[[nodiscard]] MailResult append_checkpoint(AppendFile& file);

// Before a message is appended to a mailbox: writes the line ends that make
// the file end with an empty line (none when it is empty or already does),
// so that the message's separator line starts a line of its own.  A failed
// write stays in the stream's error, which append_close finds.
void append_separate(AppendFile& file);

// Ends the append.  With `ok` the stream is flushed and the file synced
// (Replace: the stage, which is then written over the file); a success when
// all of it reached the file, else a failure whose text says why (26659, or
// the rewrite's own).  Without `ok`, or when that fails, what was written is
// taken back (the file truncated to old_size, the last checkpoint; a new
// file of New removed; the stage of Replace removed, unless a rewrite left
// under way needs it).  Without `ok` the result is always a
// failure: MailCode::cancelled with nothing to show, the caller's own
// failure being the one to report, or a failure with the text 26644 when
// the file could not be cut back.  The lock is released either way.
[[nodiscard]] MailResult append_close(std::unique_ptr<AppendFile> file, bool ok);
