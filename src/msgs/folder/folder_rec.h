#pragma once
// Message and folder records, and the open-folder table.
//
// Every open folder is a msg_folder, every message in it a msg_rec.  A
// record says where its message lies (in the folder file itself, or in the
// private file of a writable folder for a message the folder file does not
// hold as loaded: msg_fd), its status and priority bits, its two
// dates, its Message-Id, its header cache and its parts.  The table of open
// folders has at most 9 slots; slot 0 is always the user's system mailbox.
// The table, the current folder and the rest of the folder state live in
// the engine record (folder_state()).

#include <sys/types.h>

#include <cstdint>
#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msgs/folder/dates.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mime/mail_result.h"

struct attach_rec;  // msgs/attach_rec.h
struct msg_hcache;  // the header cache
struct HcacheEntry; // one header of it

// Releases a message's whole part list (the head and every record behind
// it).  Defined beside the attachment records.
struct AttachListFree {
    void operator()(attach_rec* head) const noexcept;
};
// Releases a header cache.  Defined beside the header cache.
struct HcacheFree {
    void operator()(msg_hcache* cache) const noexcept;
};

// m_flags: the status of a message.
enum : uint32_t {
    ARRIVED = 0x1,            // arrived through a new-mail check since the start
    SAVED = 0x2,              // Status letter "S"
    REPLIED = 0x4,            // "r"
    FORWARDED = 0x8,          // "f"
    PRINTED = 0x10,           // "p"
    DELETED = 0x20,           // "D" in index entries
    PRESERVED = 0x40,         // preserved
    UNREAD = 0x80,            // not read; every message starts so when loaded
    OLD = 0x100,              // its "Status:" line had no "N": not new
    ATTACHMENT = 0x200,       // has parts (m_attach)
    UPDATE = 0x400,           // status changed since the load: write the folder back
    MIME = 0x800,             // carried "MIME-Version:"
    FOLDER_INDEX = 0x1000,    // the folder's embedded index message
    INDEXED = 0x2000,         // size and position are settled
    HAD_STATUS = 0x4000,      // carried a "Status:" header when loaded
    HIDDEN = 0x8000,          // hidden in the windows
    MSG_MUST_STAY = 0x10000,  // while set, the folder can be neither left nor updated
    UNHIDDEN = 0x20000,       // explicitly shown again
    ENTRY_HAS_DATA = 0x40000, // only in index entries while they are read
    IN_PRIVATE = 0x80000,     // lives in the folder's private file (mf_tmpfd), not its file
};

// The hashes (std::hash) of the ids "<...>" a message's In-Reply-To and
// References name, as the load keeps them: made once, read as a range.
// `kept` says whether the load kept them at all.
class RefHashes {
public:
    void assign(const std::vector<uint64_t>& hashes) {
        data_ = hashes.empty() ? nullptr : std::make_unique<uint64_t[]>(hashes.size());
        std::copy(hashes.begin(), hashes.end(), data_.get());
        size_ = static_cast<uint32_t>(hashes.size());
    }
    [[nodiscard]] const uint64_t* begin() const { return data_.get(); }
    [[nodiscard]] const uint64_t* end() const { return data_.get() + size_; }
    [[nodiscard]] size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }

private:
    std::unique_ptr<uint64_t[]> data_;
    uint32_t size_ = 0;

public:
    bool kept = false;
};

// One message.  Offsets and sizes are positions in the file msg_fd names;
// the separator line is part of the message (and counted in m_lines; a
// delimited folder's closing delimiter line is not).
struct msg_rec {
    uint32_t m_flags = 0;
    uint32_t m_pri = 0;      // bit 0 marked ("+"); bits 1-26 the letters A-Z
    int64_t m_offset = 0;    // first byte (the separator line)
    int64_t m_size = 0;      // bytes, separator line included
    int64_t m_lines = 0;     // lines, separator line included
    PackedText m_date_recv;  // packed date of arrival (msgs/folder/dates.h); empty: none
    PackedText m_date_sent;  // packed date of "Date:"; empty: none
    std::string m_msgid;     // "Message-Id:" value; empty until known
    std::unique_ptr<msg_hcache, HcacheFree> m_hcache;  // null until first used
    std::unique_ptr<attach_rec, AttachListFree> m_attach;  // null: a plain message
    // What the load kept of the header block for sorting and searching,
    // so that neither reads the file again: the Subject value as the header
    // cache gives it (one entry shared by the messages of a load that have
    // the same subject; an empty value: none; null: not kept), and the
    // hashes of the ids In-Reply-To and References name (valid when
    // m_refs.kept).
    std::shared_ptr<const HcacheEntry> m_subject;
    RefHashes m_refs;
};

// mf_flags: the state of a folder.
enum : uint32_t {
    MF_IN_USE = 0x1,
    MF_NEW_MAIL = 0x2,
    MF_READONLY = 0x4,        // read from the folder file; never written back
    MF_LOAD_ERRORS = 0x8,     // the last load met problems
    MF_BUSY = 0x10,           // its contents are being replaced
    MF_COPY_INCOMPLETE = 0x20,  // a write to its private file failed: never written back
    MF_PRESERVED_COPY = 0x40, // a read-only copy of an earlier state of another folder
    MF_INDEX_FULL = 0x100,    // every index entry carries data: a fast load is possible
    MF_NO_INDEX = 0x200,
    MF_NEEDS_UPDATE = 0x400,  // must be written back before it is left
    MF_WRITE_INDEX = 0x800,
    MF_INDEX = 0x1000,        // the folder keeps an index
    MF_LOCKED = 0x2000,       // may be neither updated nor replaced in its slot
    MF_KEEP_READONLY = 0x4000,
    MF_SORTING = 0x8000,
    MF_NEVER_UPDATE = 0x10000,
    MF_UNWATCHED = 0x40000,   // not checked for new mail
    MF_SORT_QUEUED = 0x80000, // a sort of new mail is queued
    MF_QUEUE = 0x100000,      // the offline queue folder
    MF_REBUILT = 0x200000,    // update_folder: asked to rebuild the records; after it: it did
    MF_REBUILD_ASKED = 0x400000,  // while update_folder runs: MF_REBUILT was asked for
};

// Folder kinds (mf_type; test_folder decides them for a path).
enum : uint32_t {
    FK_MISSING = 1,
    FK_NOT_FOLDER = 2,
    FK_EMPTY = 4,
    FK_STANDARD = 8,     // messages separated by "From " lines
    FK_DELIMITED = 24,   // messages enclosed in msg_separator lines
    FK_HEADERS_FIRST = 72,  // the first message has no separator line
    FK_DIRECTORY = 34,   // numbered message files
    FK_EMPTY_DIRECTORY = 38,
};
// A kind with both bits 0x2 and 0x20 is a directory folder.
[[nodiscard]] constexpr bool is_dir_kind(uint32_t kind) { return (kind & 0x22) == 0x22; }

// What the new-mail check recorded of the folder file (for a directory
// folder, of the directory): a change of any field is a change of the file.
struct FileStamp {
    int64_t size = -1;   // -1: no stamp yet
    struct timespec mtime = {0, 0};
    dev_t dev = 0;
    ino_t ino = 0;
    // The change time: a program can put the modification time back after
    // a rewrite of the same size, but not this.
    struct timespec ctime = {0, 0};
};

// One open folder (or one of the two records that stand outside the table).
struct msg_folder {
    std::string mf_name;     // absolute path; empty while the slot holds no folder
    FileStamp mf_stamp;      // the watch's record of the file
    int64_t mf_csize = 0;    // size as loaded; a directory: the highest file number loaded
    uint32_t mf_type = 0;    // folder kind
    msg_folder* mf_copy = nullptr;  // next preserved copy of the chain (not owned)
    msg_folder* mf_orig = nullptr;  // in a preserved copy: its source folder (not owned)
    int mf_slot = 0;
    // The private file of a writable folder: the messages that live
    // nowhere else (IN_PRIVATE).  Its name is taken when the folder is
    // opened; it is opened (mf_tmpfd, for reading and writing) only when a
    // message first needs it.
    std::string mf_tmpname;  // empty when none
    int mf_tmpfd = -1;       // -1 when not open (owned)
    int mf_fd = -1;          // the folder file, read-only; -1 when closed (owned)
    // What the reads of a writable folder's file found (folder_read_valid,
    // msgs/mail_check.h), kept by reads of a folder they cannot change
    // otherwise: the stamp under which the file last held the loaded bytes
    // (grown by mail appended since mf_stamp), and whether it no longer
    // does (then nothing is read from it until it is loaded again).
    mutable FileStamp mf_seen;
    mutable bool mf_stale = false;
    uint32_t mf_flags = 0;
    // msg_cnt + 1 records: the messages, then one spare end record whose
    // m_offset tells how far the folder file has been read.
    std::vector<msg_rec> mf_msgs;
    msg_group mf_group;      // mg_current: the current message; msg_cnt: the count
    int newest_msg = 0;      // msg_cnt at the last load or update
    msg_group mf_hidden;     // messages hidden in the windows
    int mf_new = 0;          // refreshed by the folder title
    int mf_unread = 0;
    int mf_deleted = 0;
};

// The file descriptor `msg`'s bytes are read from: the private file for a
// message that lives there, else the folder file (-1 when not open).
[[nodiscard]] inline int msg_fd(const msg_folder& f, const msg_rec& msg) {
    return (msg.m_flags & IN_PRIVATE) ? f.mf_tmpfd : f.mf_fd;
}

// Closes both files of a folder (its file and its private file; the
// private file's name stays).  A caller that holds a mailbox lock on the
// folder file must not call this: closing any descriptor of a file drops
// the process's fcntl locks on it.
void close_folder_files(msg_folder& f);

// Moves a message record to `offset` in its file, its parts with it.
void move_msg_record(msg_rec& msg, int64_t offset);

// Moves the parts of a message `shift` bytes on in its file (the body
// moved, the record's own offset did not).
void shift_msg_parts(msg_rec& msg, int64_t shift);

// Empties a message record: its dates, Message-Id, header cache and part
// list are released, every other field is zero.
void clear_msg(msg_rec& msg);

// Empties the current folder: every message record is released, the array
// keeps one fresh (zeroed) spare record, the number of messages is 0, there
// is no current message and the folder's own set has capacity 0.
void reset_msg_array();

// Finds or makes a slot at or above `start` for a folder of kind `kind` and
// makes its record ready: no name, no private file, no file, MF_IN_USE
// only (and MF_UNWATCHED above slot 0), no messages but the spare record,
// no current message, no watch stamp.  A slot whose record is not in use is
// reused; otherwise the table grows by a slot.  A failure when the table
// already holds max_open_folders slots, or when memory is short.  The
// record is owned by the folder state.  Only the system mailbox is given
// slot 0 (start 0); other folders pass start 1.
[[nodiscard]] MailValue<msg_folder*> new_folder_slot(int start, uint32_t kind);

// How lookup_folder works.
enum : int {
    LF_LIST = 0x20,  // print the title line of what is found instead
};

// Finds an open folder by its name or its slot number.  A name "#n" (n
// decimal) is slot n; any other name must pass expand_folder_name and is
// then compared byte for byte with the names of the open folders, in slot
// order.  An index of 0 or more names the slot (a failure when no open
// folder is there, unless listing; so is a name that does not expand).
// Null when nothing was found.  With LF_LIST the title of what was found is
// printed (with no name and no index every open folder's: the listing is
// the call's output) and the result is the current folder.
[[nodiscard]] MailValue<msg_folder*> lookup_folder(const char* name, int index, int flags);

// Turns a folder argument into a path: "#" is the folder that was current
// before (none yet: a failure), "#n" the name of the open folder in slot n,
// and any other name is expanded by its prefix ("~", "+", "%", ...).  With
// `absolute` the expansion is made absolute; without it an absolute name is
// returned as it is.  The name of a preserved copy names no file and is
// returned as it is.  A failure for a bad "#" name, a slot with no folder,
// a name that cannot be expanded.
[[nodiscard]] MailValue<std::string> expand_folder_name(std::string_view name, bool absolute);

// Takes a preserved copy out of its source folder's chain of copies; its
// mf_orig and mf_copy are null afterwards.
void unlink_copy(msg_folder& copy);

// The value of the variable openfolders: "#n" for the slot number of every
// slot in use, in slot order, separated by single blanks; nothing when no
// slot is in use.
[[nodiscard]] std::optional<std::string> openfolders_value();
