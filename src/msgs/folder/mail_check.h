#pragma once
// The new-mail check: noticing that a folder file changed behind our back,
// loading what was appended, and reporting the arrivals.
//
// A folder file is judged by its stamp (FileStamp: size, modification time
// to the nanosecond, device and inode), which the load records under the
// mailbox lock.  Any difference is a change.  A change is new mail only
// when the file still holds what was loaded: the same inode, at least as
// many bytes as were read, and a separator line beginning exactly where the
// last load stopped.  Anything else (a file rewritten by another program,
// shrunk, replaced by a rename, or changed at the same size) is reloaded
// from the start, and the status the user gave the messages is carried over
// to the same messages in the reloaded folder, so our stale copy is never
// what gets written back.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "general/engine_record.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/mime/mail_result.h"

// The last bytes a folder's load or write-back left before the point the
// folder is read to, so that a later check can tell that the file still
// holds them there.
struct LoadedEnd {
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t end = -1;
    std::string tail;
};

// The check's part of the engine record.
struct MailCheckState {
    // The size of the system mailbox when new mail was last accounted for;
    // -1 until the first check.
    int64_t last_spool_size = -1;
    // The mailbox size the last folder_has_changed with check_spool saw.
    int64_t spool_seen_size = -1;
    // By folder record (the records of the table live as long as the
    // engine record does).
    std::unordered_map<const msg_folder*, LoadedEnd> loaded_ends;
};

[[nodiscard]] inline MailCheckState& mail_check_state() {
    return ov_state<MailCheckState>();
}

// Notes the bytes of `folder`'s file just before the point it is read to
// (the spare record's offset), when the file is still the one stamped.
// The file is read through `fd` when one is given (a caller that holds the
// file's lock passes its descriptor: closing another would drop the lock),
// else opened by name.
void note_loaded_end(const msg_folder& folder, int fd = -1);

// Whether a read of `msg` from `folder`'s file, just made, read the bytes
// the folder loaded.  Always true for a message of the private file and
// for a folder that is never written back.  For a writable folder the
// file must still carry the stamp of the load (or of an earlier read that
// found mail appended since), have been removed without a change of its
// bytes (the descriptor still holds them), or have grown with, just before
// the point it was read to, what was loaded there (an append).  Anything
// else makes the folder stale (mf_stale), is reported once (24364), and is false
// for every read until the folder is loaded again: the next new-mail check
// reads it again from the start, keeping the messages' status.
[[nodiscard]] bool folder_read_valid(const msg_folder& folder, const msg_rec& msg);

// True when `st` differs from `stamp` in size, modification or change time,
// device or inode; always true for a stamp never taken (size -1).
[[nodiscard]] bool stamp_differs(const FileStamp& stamp, const struct stat& st);

// Whether `folder` is the user's system mailbox (slot 0, or its path).
[[nodiscard]] bool is_spool_folder(const msg_folder& folder);

// True when the file (or directory) at `path`, the current folder's,
// differs from the current folder's stamp; false when it does not or does
// not exist; a failure (24209 for the system mailbox, 24210 for another
// folder, with the errno) when it cannot be examined.  The stamp itself is
// left for the load to renew under the lock.  With check_spool the system
// mailbox's size is also noted in spool_seen_size (unless `path` is the
// mailbox itself).
[[nodiscard]] MailValue<bool> folder_has_changed(const std::string& path, bool check_spool);

// Loads what changed in the current folder's file.  Appended messages are
// loaded after the others and get ARRIVED; a file that no longer holds
// what was loaded is reloaded from the start with the messages' status
// kept (24360, printed).  A folder with MF_LOAD_ERRORS is not loaded
// further; a load that fails gives it MF_LOAD_ERRORS.  The value is true
// when messages were loaded or the folder was reloaded, otherwise
// `during_update`.  It is always a value: what the loads met (and 24361,
// when new mail could not be read and the folder is read again instead)
// rides on it as warnings, for the caller to report.
[[nodiscard]] MailValue<bool> load_new_mail(bool during_update);

// Reports the messages from newest_msg on (24362/24363 and the status line
// 24394/24395) and advances newest_msg to msg_cnt.  1, or 0 when messages
// disappeared (newest_msg above msg_cnt).
int report_new_mail();

// The whole check, from the refresh before a prompt: the current folder's
// file, then the system mailbox's.  The value is -1 when the mailbox
// changed while another folder was current (the mailbox record gets
// MF_NEW_MAIL), else 1 when new mail of the current folder was loaded and
// reported, else 0.  It is always a value; what the check could not do
// rides on it as warnings, for the caller to report.  Nothing while
// refreshing is suspended (EF_NO_REFRESH).
[[nodiscard]] MailValue<int> check_new_mail();

// Drops the current folder's messages, closes its file and empties its
// private file, so the next load starts from the beginning of the file.
void discard_folder_copy();

// The display name of the system mailbox: the variable mailbox_name with
// "%n" the login name and "%%" a percent sign, else catalogue text 24211.
[[nodiscard]] std::string spool_display_name();

// That name for the mailbox's path, otherwise the abbreviated path.
[[nodiscard]] std::string folder_display_name(const std::string& path);
