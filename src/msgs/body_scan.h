#pragma once
// Scanning bodies with parts: called by the folder loader right after the
// header block of a message whose headers produced a part record (the
// message's own record, the head of m_attach).
//
// The loader owns the reading and the folder's temporary copy: it hands the
// scan a view of the folder's bytes from the body's first byte to the end
// of the data loaded so far, and copies whatever the scan consumed into the
// temporary copy itself (the scan never changes a byte).  Positions the
// scan records in part records are `base` plus the offset in the view:
// positions in the file the folder is read from (mf_file).

#include <cstdint>
#include <string_view>

struct msg_folder;

// What the loader does after the scan.
enum class BodyScan {
    GIVE_UP = -1,   // release the part list, clear ATTACHMENT, read the body as plain text
    CONSUMED = 0,   // the body was consumed: go on with the next line
    STOP = 1,       // end the load with an error
    BY_LINES = 2,   // one part: read the body line by line (a head marked as measured
                    // by its length makes the lines within that length body text)
};

struct BodyScanResult {
    BodyScan result = BodyScan::GIVE_UP;
    size_t consumed = 0;   // bytes of `body` that belong to the message (CONSUMED)
    int64_t lines = 0;     // lines among them (a part read as raw bytes counts as one)
};

// Scans the body of message `index` of `folder`.  `body` begins with the
// first byte after the header block's empty line; `base` is the position of
// that byte in the folder's mf_file.  `at_eof` tells whether the view ends
// at the end of the file (otherwise more data may follow).
[[nodiscard]] BodyScanResult scan_body(msg_folder& folder, int index, std::string_view body,
                                       int64_t base, bool at_eof);
