#pragma once
// Loading folders: a folder file (or a directory of message files) turned
// into the message records of a folder.
//
// The file is read once, with read calls (never through a mapping, so a
// file another program cuts short is a failure, not a signal), under the
// mailbox lock when it is
// new data of a mailbox (modes 1 and 2), and divided into messages by the
// folder format's rules (msgs/folder_format.h): separator lines are judged
// only at true line starts, however long a line is, and every line counts
// in m_lines.  Records point into the folder file itself, except those
// of messages whose bytes the folder file does not hold as loaded: a
// message of another file (modes 0, 2 and 3) and one the loader changes
// in a writable folder (a separator rebuilt from a UUCP route, a made-up
// header block, a line end added) live in the folder's private file
// (IN_PRIVATE, mf_tmpname), which the load appends to: the bytes are
// copied in the kernel and only the pieces the loader changes are written
// by it (with the ">" before a separator-like line of a replaced
// message), so every offset is exact.  Opening a writable folder copies
// nothing else.
// Message bodies with parts go to scan_body (msgs/body_scan.h).
//
// After a load the spare record (mf_msgs[msg_cnt]) holds in m_offset how
// far the folder file was read, and mf_stamp the file's size, time and
// inode as they were under the lock, for the new-mail check.

#include <cstdint>
#include <string>

#include "msgs/folder/folder_rec.h"
#include "msgs/mime/mail_result.h"

// What a load does (its second argument).
enum LoadMode : int {
    LOAD_REPLACE = 0,   // rebuild message `index` from a file (editing a message)
    LOAD_FOLDER = 1,    // load a folder, or continue after what was loaded
    LOAD_APPEND = 2,    // append another folder file's messages
    LOAD_DIR_FILE = 3,  // one message file of a directory folder, as message `index`
};

// Loads `path` into `folder` as `mode` says; `group`, when given, receives
// every message loaded.  Nothing is shown here; the result
// (msgs/mime/mail_result.h) is one of:
//  - a success: every message of the file loaded (an empty file of a mode
//    other than 0 has none).  It may carry warnings the load went past
//    (its private file made again after it was removed);
//  - a failure of code partial: loaded with errors, the messages read
//    before them stay (a write to the private file failed, the user
//    stopped the load, memory ran out: the folder is then read-only);
//  - any other failure: the file could not be loaded at all (not there,
//    locked by another program, of another kind, shorter than what was
//    loaded from it, cut short while it was read (code changed, 24044), no
//    private file), and the folder is as it was: the records the load
//    made are dropped and the private file is cut back.
// Mode 0 must name a message the folder has.
[[nodiscard]] MailResult load_folder(msg_folder& folder, const std::string& path, int mode,
                                     int index, msg_group* group);

// load_folder into the current folder.
[[nodiscard]] MailResult load_folder(const std::string& path, int mode, int index,
                                     msg_group* group);

// Loads the message files of the directory folder `dir` whose numbers are
// above those loaded before (mf_csize), in the order of their numbers:
// names of one digit 1 to 9, or beginning with 1 to 9 and ending in a
// digit.  Each is one message, read as if it began with a separator line
// of the login name and the current date.  A success when every new file
// loaded (a directory without new files has nothing to load); a failure of
// code partial, with the texts of the files that failed, when some did not.
// A directory in maildir layout (subdirectories cur, new and tmp) is not
// read: a failure of code not_folder that says so.  `mode` is 1 or 2.
[[nodiscard]] MailResult load_dir_folder(msg_folder& folder, const std::string& dir, int mode,
                                         msg_group* group);

// Puts back the private file of `folder` when it was removed while the
// folder had it open: the open file's bytes are written to a new file of
// the same name, which is then the one read from and written to.  The result carries the
// note that this is done; a failure when it could not be (the folder is
// then read-only, so that what it holds is never written back over the
// folder file).
[[nodiscard]] MailResult recover_tmpfile(msg_folder& folder);

// The folder's private file, open for reading and writing (mf_tmpfd):
// opened when it is not, made anew (exclusively) when its name is gone and
// nothing lived in it.  -1 with errno set when it cannot be had.
[[nodiscard]] int open_private_file(msg_folder& folder);

// Moves the bytes of message `msg` of `folder` that lives in the folder
// file to the end of the private file; the record then lives there
// (IN_PRIVATE), its parts moved with it.  False with errno set when the
// bytes could not be read or written (the record is then as it was).
[[nodiscard]] bool move_to_private(msg_folder& folder, msg_rec& msg);

// The made-up header block of text found where a message should begin
// (message number index + 1): a separator ("From " login and the date in a
// standard folder, two delimiter lines in a delimited one), "From:" with
// the login name and "(Orvex Error Correction)", "Date:", "To:" and the
// line that tells the reader what happened, then an empty line.
[[nodiscard]] std::string synth_header(uint32_t kind, int index);
