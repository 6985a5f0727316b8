#pragma once
// Folder indexes: what a folder knows of its messages (status, priority,
// dates, position, size, lines), kept from one run to the next.
//
// An index is itself a mail message, so that other mail readers show it as
// an ordinary one.  It comes in two forms:
//  - an embedded index, the first message of a folder file, written by the
//    write-back of a folder that keeps an index (MF_INDEX, MF_WRITE_INDEX).
//    Its entries carry the whole record ("Ov-Data:" lines), so that a later
//    load builds the records without reading the messages.  Entry offsets
//    count from the end of the index message, and an "Index-Digest:" line
//    before "End-Index" carries the digest of the index text before it.
//    It is honoured only as the first message of a full load of a folder
//    that is not the system mailbox, and only when it is ours and agrees
//    with the file: it names this folder, its digest matches, and its
//    entries cover the rest of the file exactly, message by message (up to
//    the end of the file or to mail appended since).  Anything else carrying
//    "X-Ov-Folder-Index:" is an ordinary message, and switches nothing on.
//  - a separate index file in the index directory (index_file_name), whose
//    entries carry "Status:" lines: the statuses of a folder that cannot be
//    written back.  It is written atomically (a new file, fsync, rename) and
//    used only while the folder file is the one it was written for.
//
// Nothing an index says is trusted blindly: every place the load is sent
// to by an index (the start of the next message after a skipped body) must
// be a separator line or the end of the file, else the index is given up
// and the rest of the folder loads as if it had none.

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "general/md5.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/mime/mail_result.h"

// One entry of an index.
struct index_entry {
    std::string id;    // the Message-Id text (empty: none)
    int number = 0;    // the 1-based number the index gave the message
    msg_rec record;    // m_flags, m_pri, m_offset, m_size, m_lines, the dates
    bool has_data = false;  // an "Ov-Data:" line gave the whole record
    MailResult said;        // what its status letters had wrong (a success)
};

// An index as read.
struct FolderIndex {
    std::string folder_name;          // its "Folder-Name:"
    std::vector<index_entry> entries; // in offset order
    MailResult said;                  // what the entries had wrong, in order read
    int64_t folder_size = -1;         // "Folder-Size:"; -1 when none
    int64_t folder_time = -1;         // "Folder-Time:"; -1 when none
    bool full = false;                // every entry has data: a fast load is possible
    size_t length = 0;                // bytes read: through the empty line after "End-Index"
    bool digest_ok = false;           // its "Index-Digest:" is that of what comes before it
    std::string digest;               // the "Index-Digest:" value
};

// The name of the separate index file of the folder at `folder_path`: the
// file named as the folder in the directory index_dir (default
// "index.dir"), taken relative to the folder directory "+" unless
// absolute; when that is the folder itself, the first 8 characters of the
// folder's name and ".ix" in the same directory.  Empty when no name can
// be made (no folder directory).
[[nodiscard]] std::string index_file_name(const std::string& folder_path);

// Where a streaming index reader takes its text from: the line (line end
// included) that begins `pos` bytes into the index text; empty where the
// text ends.  A line it gave stays valid until the reader's next entry.
using IndexLineSource = std::function<std::string_view(size_t pos)>;

// The lines of an index text, pulled one at a time from a text in memory
// or from a source; each line taken is added to a running digest.
struct IndexLines {
    std::string_view text;        // the whole text (without a source)
    const IndexLineSource* source = nullptr;
    size_t pos = 0;               // bytes taken so far
    MD5_CTX md5{};                // of the bytes taken so far

    // The next line as it stands, line end included; empty at the end.
    [[nodiscard]] std::string_view peek_raw() const;
    [[nodiscard]] bool done() const { return peek_raw().empty(); }
    // Takes the next line and gives it without its line end; nothing at
    // the end.
    std::optional<std::string_view> next();
};

// A pull reader of the body of an index message, entry by entry, so that a
// load can build its records as the index is read, with no list of the
// whole index in between: begin, then next until it returns 0, then end.
// It reads what read_index reads, the same way; the digest is taken as the
// text goes by, so the text before pos() may be let go between entries.
class IndexReader {
public:
    // Over a whole text in memory; a separator line of kind `kind` before
    // an entry or in the trailer means the index was cut short.
    IndexReader(std::string_view body, uint32_t kind);
    // Over lines given by `source` (which ends the text where it must, at a
    // separator line for instance).
    explicit IndexReader(IndexLineSource source);
    IndexReader(const IndexReader&) = delete;
    IndexReader& operator=(const IndexReader&) = delete;

    // The "Folder-Name:" line and the empty line after it.  False on any
    // deviation (the reader is then done with).
    [[nodiscard]] bool begin(std::string& folder_name);
    // The next entry, into `e` (made fresh first): 1 an entry, 0 the "--"
    // that ends the entries (then call end), -1 a deviation.  ENTRY_HAS_DATA
    // is never left in its flags.
    [[nodiscard]] int next(index_entry& e);
    // The trailer, into `ix` (all but its folder name and entries): false
    // on any deviation.
    [[nodiscard]] bool end(FolderIndex& ix);
    // The bytes of the text read so far.
    [[nodiscard]] size_t pos() const { return lines_.pos; }

private:
    [[nodiscard]] bool cut_short() const;

    IndexLineSource source_;
    uint32_t kind_ = 0;
    IndexLines lines_;
};

// Reads the body of an index message (what follows its header block): the
// "Folder-Name:" line, an empty line, the entries up to "--", the trailer
// up to "End-Index" and the empty line (or end) after it.  A separator
// line of kind `kind` anywhere means the index was cut short.  Nothing on
// any deviation from the format; digest_ok tells whether an
// "Index-Digest:" line matched.
[[nodiscard]] std::optional<FolderIndex> read_index(std::string_view body, uint32_t kind);

// Reads the separate index file of `folder`: its header block must carry
// "X-Ov-Folder-Index:" of this version and its Folder-Name must be the
// folder's path; it is used only while the folder file is what it was
// written for (its "Folder-Time:" is the file's modification time, and its
// "Folder-Size:" ends at most at the file's end, on a separator or the end).
// Nothing when there is none or it cannot be used (MF_NO_INDEX is set
// when it was written by another version).
[[nodiscard]] std::optional<FolderIndex> read_index_file(msg_folder& folder);

// The texts the writers put together, for the folder `folder`.
// The index message's header block and its "Folder-Name:" line; for a
// delimited folder enclosed in the delimiter from the first line.
[[nodiscard]] std::string index_message_head(const msg_folder& folder);
// The entry of message n (0-based) whose record (placed and measured as
// written) is `entry`; `embedded` adds the "Ov-Data:" record line, and with
// `parts` the blocks of the message's parts, their offsets moved by
// `part_shift` (from the folder file being written back to the offsets
// the entries count in).
[[nodiscard]] std::string index_entry_text(int n, const msg_rec& entry, bool embedded,
                                           const attach_rec* parts = nullptr,
                                           int64_t part_shift = 0);

// The part blocks of an index entry for the part list `head`: per part a
// line with its file name, offset (plus `shift`), length, lines and type,
// and five lines with its description, encoding, data type, transfer
// encoding and full Content-Type value.  Empty when a part holds text the
// format cannot carry (a line end or NUL, a double quote in a quoted field): the
// entry then carries no layout and its message is read again at the load.
[[nodiscard]] std::string part_blocks(const attach_rec& head, int64_t shift);

// The file name a part block gives a part: its name's last path component.
[[nodiscard]] std::string_view part_file_name(const attach_rec& part);
// The trailer: "--", "Folder-Time:" when `time` is not negative,
// "Folder-Size:" with `total`, "End-Index" and the empty line (and the
// closing delimiter of a delimited folder).
[[nodiscard]] std::string index_end_text(const msg_folder& folder, int64_t total, int64_t time);

// The status a message of status `f` written with the copy flags `copy`
// has when it is read again: its rebuilt "Status:" line says old ("O") or
// new ("N").
[[nodiscard]] uint32_t read_back_flags(uint32_t f, uint32_t copy);

// Whether the write-back of the current folder puts an embedded index at
// the start of the file: a standard folder that keeps an index (MF_INDEX;
// MF_WRITE_INDEX alone is not enough), is not the system mailbox, has no
// MF_NO_INDEX and has messages left.
[[nodiscard]] bool wants_embedded_index(const msg_folder& folder, bool is_spool);

// Writes the embedded index of the current folder to `out`: an entry for
// every message the write-back keeps (not DELETED, and not a saved message
// the write-back drops), measured with the write-back's copy flags
// `flags`.  Returns the total size the index promises the messages after
// it take (the caller checks that what it wrote is exactly that), or -1
// when measuring or writing failed (nothing was promised then).
[[nodiscard]] int64_t write_embedded_index(FILE* out, uint32_t flags, std::string* digest = nullptr);

// What the write-back that put an embedded index with digest `digest` into
// the folder file `path` left: the file's stamp `st` (size, times in
// nanoseconds, device and inode), kept in the private temporary directory.
// While the file keeps that stamp, nothing else wrote to it since, and a
// load trusts the index's entries after a few spot checks instead of
// checking every one.  Nothing is kept (and an old record is removed) when
// `digest` is empty.
void record_index_stamp(const std::string& path, const struct stat& st, std::string_view digest);

// Whether the folder file `path` of stamp `st` is the one a write-back left
// with the index of digest `digest` (record_index_stamp).
[[nodiscard]] bool index_stamp_matches(const std::string& path, const struct stat& st,
                                       std::string_view digest);

// Writes the separate index file of `folder`: every message, deleted ones
// included, with its status.  A new file is written, fsynced and renamed
// over the old index, so a crash leaves the old index or the new one; the
// index directory is made when missing.  A folder with no messages leaves
// no index file.  A failure says which file could not be written (23729,
// with the errno), or that no index file can be named (23730: there is no
// folder directory).
[[nodiscard]] MailResult write_index(msg_folder& folder);

// Moves the separate index of the folder `old_path` to where the index of
// `new_path` belongs (a folder renamed), the same way.  A success when
// moved or there was none; a failure (23729) when the new one could not be
// written, the old one then staying where it was.
[[nodiscard]] MailResult rename_index(const std::string& old_path, const std::string& new_path);

// Counts of what index-guided loads did, for the tests and the debug trace:
// records built from an index, bodies skipped, indexes given up.
struct IndexCounts {
    int64_t fast_records = 0;
    int64_t skipped_bodies = 0;
    int64_t given_up = 0;
    int64_t spot_checked = 0;  // indexes trusted after spot checks (the file's stamp kept)
};
[[nodiscard]] IndexCounts& index_counts();
