#pragma once
// Scanning bodies with parts: called by the folder loader right after the
// header block of a message whose headers produced a part record (the
// message's own record, the head of m_attach).
//
// The loader owns the reading and the folder's private file: it hands the
// scan a view of the folder's bytes from the body's first byte to the end
// of the data loaded so far, and copies whatever the scan consumed into the
// private file itself when the message lives there (the scan never changes
// a byte).  Positions the scan records in part records are `base` plus the
// offset in the view: positions in the file the message is read from
// (msg_fd).
//
// What the scan makes of a body:
// - one part (a "text" part, a single MIME type, a legacy typed body): it
//   classifies the head and hands the body back to be read line by line
//   (BY_LINES); a head marked AF_BY_LENGTH covers the bytes from its offset
//   (the body's first byte) to offset + length, and the loader takes every
//   line within them as body text;
// - several parts (MIME multipart with a boundary, Sun attachments,
//   RFC 1154 bodies, the legacy "multipart"/"x-ov-multipart" bodies): it
//   appends one record per part behind the head, in file order, and
//   consumes the body (CONSUMED); the next message's separator line, when
//   the body ends at one, is left unconsumed;
// - a body that breaks the rules of its kind: GIVE_UP, with a line that says
//   why in the result; the records found so far stay on the list for the
//   loader to release.
//
// Separator lines are those of is_from_line for the folder's kind (mf_type).
//
// Declared lengths: a message's declared length (Content-Length and its
// legacy kin) is honoured only when the body's first byte plus the length
// lands exactly on a separator line or on the end of the file; otherwise it
// is treated as absent.  A separator line met inside a body with parts is
// body text only within an honoured length; anywhere else the parts are
// given up, so a wrong or hostile length or line count never swallows the
// messages behind it.
//
// Part file names from headers are reduced to their last path component
// ("." and ".." name nothing) and made shell-safe; a name that had to change
// is reported and kept as name_as_sent.  A part whose sender gave no usable
// name (and every message/external-body part) is marked AF_NAME_MADE_UP and
// gets no path here: whoever first writes the part to a file makes its
// temporary name then, so that loading a folder creates no files.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "msgs/mime/mail_result.h"

struct msg_folder;

// Bit of attach_rec::flags kept by the folder loader: the part is measured by
// its declared length (from its offset).
enum : uint32_t {
    AF_BY_LENGTH = 0x80,
};

// What the loader does after the scan.
enum class BodyScan {
    GIVE_UP = -1,  // release the part list, clear ATTACHMENT, read the body as plain text
    CONSUMED = 0,  // the body was consumed: go on with the next line
    STOP = 1,      // end the load with an error
    BY_LINES = 2,  // one part: read the body line by line (a head marked as measured
                   // by its length makes the lines within that length body text)
};

struct BodyScanResult {
    BodyScan result = BodyScan::GIVE_UP;
    size_t consumed = 0;  // bytes of `body` that belong to the message (CONSUMED)
    int64_t lines = 0;    // true lines among them (a last line without newline counts)
    // CONSUMED after a repair: the body lacked the empty line before the next
    // separator (or the end of the file).  A writable folder's copy gets one
    // newline after the consumed bytes, and the message one line more.
    bool add_newline = false;
    // What the scan found wrong with the body (a mismatched length or line
    // count, a part that could not be read, a repair), as lines for the
    // user in the order met; always a success.  The loader hands them on
    // in its result.
    MailResult said;
};

// More of the body, when the scan must look past the view's end.
struct BodyView {
    std::string_view body;  // from the same first byte as the first view
    bool at_eof = false;    // the view ends at the end of the file
};

// How the scan reaches what lies beyond its view.  Every member may be left
// empty.
struct BodySource {
    // A longer view: at least `want` bytes, fewer only when it ends at the end
    // of the file.  The earlier view is not used again.  Empty: a scan that
    // needs bytes past a view that does not end at the end of the file gives
    // the parts up.
    std::function<BodyView(size_t want)> more;
    // Up to `n` bytes from `offset` bytes past the body's first byte (fewer
    // only at the end of the file), without changing the view: used to judge
    // a declared length that reaches past the view without reading all that
    // lies between.  Empty: the view is extended through `more`.
    std::function<std::string(int64_t offset, size_t n)> read_at;
    // Bytes from the body's first byte to the end of the file; -1 unknown.
    int64_t file_rest = -1;
};

// Scans the body of message `index` of `folder`.  `body` begins with the
// first byte after the header block's empty line; `base` is the position of
// that byte in the folder's mf_file.  `at_eof` tells whether the view ends
// at the end of the file (otherwise more data may follow, reached through
// `source`).  Nothing is shown: what the scan has to say is in the
// result's `said`.  A stop request of the task meter gives STOP.
[[nodiscard]] BodyScanResult scan_body(msg_folder& folder, int index, std::string_view body,
                                       int64_t base, bool at_eof, const BodySource& source);
[[nodiscard]] BodyScanResult scan_body(msg_folder& folder, int index, std::string_view body,
                                       int64_t base, bool at_eof);
