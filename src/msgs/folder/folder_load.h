#pragma once
// Loading folders: a folder file (or a directory of message files) turned
// into the message records of a folder.
//
// The file is read once, from a mapping, under the mailbox lock when it is
// new data of a mailbox (modes 1 and 2), and divided into messages by the
// folder format's rules (msgs/folder_format.h): separator lines are judged
// only at true line starts, however long a line is, and every line counts
// in m_lines.  A writable folder's records point into its temporary copy
// (mf_tmpname), which the load appends to: the bytes are copied in the
// kernel, and only the pieces the loader changes are written by it (a
// separator rebuilt from a UUCP route, the ">" before a separator-like
// line of a replaced message, a made-up header block), so every offset is
// exact.  A read-only folder's records point into the folder file itself.
// Message bodies with parts go to scan_body (msgs/body_scan.h).
//
// After a load the spare record (mf_msgs[msg_cnt]) holds in m_offset how
// far the folder file was read, and mf_stamp the file's size, time and
// inode as they were under the lock, for the new-mail check.

#include <cstdint>
#include <string>

#include "msgs/folder/folder_rec.h"

// What a load does (its second argument).
enum LoadMode : int {
    LOAD_REPLACE = 0,   // rebuild message `index` from a file (editing a message)
    LOAD_FOLDER = 1,    // load a folder, or continue after what was loaded
    LOAD_APPEND = 2,    // append another folder file's messages
    LOAD_DIR_FILE = 3,  // one message file of a directory folder, as message `index`
};

// Loads `path` into `folder` as `mode` says; `group`, when given, receives
// every message loaded.  Returns 1 when loaded, 0 when loaded with errors
// (the messages read before them stay), -1 when the file could not be
// loaded at all (reported).
int load_folder(msg_folder& folder, const std::string& path, int mode, int index, msg_group* group);

// load_folder into the current folder.
int load_folder(const std::string& path, int mode, int index, msg_group* group);

// Loads the message files of the directory folder `dir` whose numbers are
// above those loaded before (mf_csize), in the order of their numbers:
// names of one digit 1 to 9, or beginning with 1 to 9 and ending in a
// digit.  Each is one message, read as if it began with a separator line
// of the login name and the current date.  Returns 1 when there were files
// and all loaded, 0 otherwise, -1 for mode 0 and for a directory in maildir
// layout (subdirectories cur, new and tmp), which is not read (reported).
int load_dir_folder(msg_folder& folder, const std::string& dir, int mode, msg_group* group);

// Puts back the temporary copy of `folder` when its file was removed while
// the folder had it open: the open copy's bytes are written to a new file of
// the same name, which is then the one read from.  0, or -1 when that could
// not be done (reported; the folder is then read-only, so that what it holds
// is never written back over the folder file).
int recover_tmpfile(msg_folder& folder);

// The made-up header block of text found where a message should begin
// (message number index + 1): a separator ("From " login and the date in a
// standard folder, two delimiter lines in a delimited one), "From:" with
// the login name and "(Orvex Error Correction)", "Date:", "To:" and the
// line that tells the reader what happened, then an empty line.
[[nodiscard]] std::string synth_header(uint32_t kind, int index);
