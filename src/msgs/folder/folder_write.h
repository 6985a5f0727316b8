#pragma once
// Writing folders back: the folder file made again from the message
// records, the folder file and its private file, without ever risking
// what the file held.
//
// The new folder is written to a private stage (all of it after the
// messages at its start that stay as they are), every write checked and
// synced, and then written over the folder file in place
// (msgs/folder_rewrite.h): the folder keeps its file, so a program that
// opened it before it waited for the lock appends to the folder, not to a
// file that was replaced.  A marker beside the stage says a rewrite is
// under way until it is done; a kill at any moment leaves the old folder
// or the new one, once the next open has finished what was under way.
// The room the new content needs is reserved in the folder file before a
// byte of it changes, so a full disk or a size limit stops the rewrite
// with the folder as it was; after a failed write nothing is cut off, and
// the complete new content stays in the stage, whose name is shown.
//
// The whole rewrite holds the mailbox lock (msgs/mbox_lock.h), and under
// it the file is compared once more with what was loaded (mail_check.h):
// a file that changed is never overwritten; its new mail is loaded first
// (or, rewritten by another program, it is read again with the messages'
// status kept) and the write starts over.  Bytes of the file beyond the
// last message the folder knows (a load cut short by errors) are carried
// through unchanged, and a folder whose new part failed to load
// (MF_LOAD_ERRORS) is not written at all unless the user said yes to it.
//
// Which message goes where, message by message: a DELETED one is left out;
// a saved one (SAVED with UPDATE) is left out of the system mailbox unless
// keepsave is set or it is PRESERVED, and out of other folders only with
// deletesave; in the system mailbox, unless hold is set, a read message
// (UPDATE, not UNREAD, not PRESERVED) moves to the user's mbox file (the
// folder "&"), which is appended to under its own lock and made durable
// before the mailbox loses the message; every other message is kept,
// written through copy_msg with its status lines rebuilt.  A folder left
// with no message loses its file, unless it is the system mailbox,
// save_empty is set, or another program holds the file open (it may be
// waiting for the lock to append to it): then the file stays, empty.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "msgs/folder/folder_rec.h"
#include "msgs/mime/mail_result.h"

// What update_folder did, when it did not fail.
enum class FolderUpdate {
    removed,     // written, and the file removed because nothing was left
    written,     // written, or nothing to write, or (leaving) left unwritten
    index_only,  // only the index was written
};

// Writes back the current folder.  `text` (null for none) names the action
// in questions and allows them (they are asked only when standard input
// is a terminal); `leaving` is set when the folder is being left or
// closed.  Nothing is shown here but the progress and the counts: the
// result carries every failure (msgs/mime/mail_result.h) and every warning
// the write went past.  A refusal leaves a folder being left without
// writing it (FolderUpdate::written, with the reason as a warning); a folder
// that stays open gets the failure:
//   refused    read-only (24175), or not read
//              to its end (the failure of the load that just failed, or
//              24170)
//   busy, ...  the lock's own (msgs/mbox_lock.h)
//   cancelled  the user said no; nothing to show
//   changed    the file kept changing while it was written (24206)
//   no_space, system  the new folder could not be written (24201, 24393);
//              where the user's messages are follows as notes
// A directory folder is never rewritten in its directory: with a text, and
// the user's leave (24165), it becomes a mailbox file of the kind
// folder_type chooses, under a name the user gives (24166) that is not
// there yet (24167), and is written there; the directory keeps its files.
// Without a text, or when the user says no, it is left as it is.
// After a failure the folder stays open with its records as they were
// (but for saved messages now marked DELETED), and can be written again.
// A folder that stays open afterwards reads on after the messages
// written: its records stay valid (the bytes of those that pointed into
// the folder file are moved to the private file before it is rewritten),
// deleted and moved messages stay as DELETED records until the folder is
// read again.  Unless the caller set MF_REBUILT: then a writable folder
// that is not being left and whose messages all went whole (nothing moved,
// no line end added between them) need not be read again: its records are
// rebuilt from where each message went in the file, with the status the
// file now says, and its private file is emptied; MF_REBUILT stays set
// when that was done (the folder is loaded) and is cleared otherwise, and
// then the caller reads the folder again: its records no longer name the
// file's bytes (only the system mailbox's deleted and moved messages keep
// theirs, in the private file, for what records removed mail).  A folder
// being left keeps no bytes of the old file either.
[[nodiscard]] MailValue<FolderUpdate> update_folder(const char* text, bool leaving);

// What write_messages did.
struct WritePass {
    int kept = 0;           // messages written to the folder
    int moved = 0;          // messages appended to the mbox
    int current = -1;       // the new number (0-based) of the current message, or -1
    std::vector<int> moved_msgs;  // indexes of the moved messages
    // Where each kept message went (its index, and its offset, size and
    // lines in what was written), in order; `exact` while every one went
    // whole and nothing was put between them or moved elsewhere, so that
    // the records can be rebuilt from these alone.
    struct Placed {
        int index;
        int64_t offset;
        int64_t size;
        int64_t lines;
    };
    std::vector<Placed> placed;
    bool exact = true;
    // The first `head` messages stay where they are, as they are: nothing
    // of them is written, and `out` holds the new content from byte `base`
    // on (the end of the last of them).
    int head = 0;
    int64_t base = 0;
};

// The message pass over the current folder: kept messages to `out`, moved
// ones to `mbox` (null: nothing moves), with the copy flags `flags`.  A
// failure after a failed copy (24201 naming the folder, or 24163 with where the message is);
// `pass` then tells how far it went.  Marks dropped saved messages
// DELETED, never moved ones (update_folder does that once the mbox holds
// them).
[[nodiscard]] MailResult write_messages(FILE* out, FILE* mbox, uint32_t flags, bool is_spool,
                                        WritePass& pass);

// Whether copy_msg with the write-back's copy flags `flags` writes message
// `m` as the bytes it is, so that they may be copied as they stand: it did
// not change since the load and no part of it is to be stubbed out, and
// either its status lines are stored as they are or (new mail kept new) it
// has none and gets none.
[[nodiscard]] bool message_goes_as_is(const msg_rec& m, uint32_t flags);

// -1 when the file system of `path` (and of `mbox_path`, when given) cannot
// hold the rewritten folder beside the old one (and the moved messages), else 0.
[[nodiscard]] int check_update_space(const std::string& path, const std::string* mbox_path,
                                     bool is_spool);

// Sets the current folder file's access and modification times to now
// less 2 seconds, so that mail delivered within the same second still
// changes them, and takes the new stamp.  A success also when permission
// is refused; a failure (the system error of "utime") otherwise.
[[nodiscard]] MailResult touch_folder();
