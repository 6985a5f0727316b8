#pragma once
// The header fields a folder reads from each message while it is loaded:
// the dates, the Message-Id, the status letters and priorities, the MIME
// mark, the folder's embedded index message and the part headers.

#include <cstdint>
#include <memory>
#include <string_view>

#include "msgs/folder/folder_rec.h"
#include "msgs/mime/mail_result.h"

// What one header told the folder beyond the message record.
enum : uint32_t {
    HDR_FOLDER_INDEX = 0x1,   // "X-Ov-Folder-Index:" (honoured only when allowed)
    HDR_INDEX_VERSION = 0x2,  // ... of another version than this program's
    HDR_PART = 0x4,           // a part header, stored in the part record
};

// The state of reading one message's header block.
struct HeaderScan {
    msg_rec* msg = nullptr;
    // The part record the part headers fill (null for index entries, which
    // collect none); made at the first part header.
    std::unique_ptr<attach_rec>* parts = nullptr;
    bool status = true;        // "Status:" and the priority headers count
    bool allow_index = false;  // "X-Ov-Folder-Index:" marks the folder's index message
    bool date_set = false;     // a date header was read
    // What the headers had wrong (unknown status letters, while the warning
    // bit is set), as lines for the user in the order read; a success.
    MailResult said;
};

// Applies one complete header (continuation lines joined, the line end
// left off or not) to the message of `scan`: "Date:" sets the sent date,
// "Resent-Date:" replaces it only after a date was set, "X-Ov-Folder-Index:"
// marks the index message (when allowed; its value must be the program's
// version), "MIME-Version:" sets MIME, "Message-Id:" the Message-Id,
// "Priority:" and "X-Ov-Priority:" add priorities, a part header goes to
// the part record (ATTACHMENT), "Status:" sets the status letters
// (HAD_STATUS and OLD).  Names compare ignoring case; the first that
// matches applies.  Returns the HDR_ bits of what else the header told.
uint32_t scan_header(std::string_view header, HeaderScan& scan);

// Applies the letters of a "Status:" value: N new (unread, not old), O old,
// R read, P unread, S saved, r replied, f forwarded, p printed; with
// `index_entry` also A, D and M (parts, deleted, MIME).  Unknown letters are
// ignored; while the warning bit is set the result names each of them in a
// line of its own (a success either way).
[[nodiscard]] MailResult apply_status_letters(std::string_view value, msg_rec& msg,
                                              bool index_entry);

// Settles the two dates once the header block is read: one missing takes
// the other; with neither both become "0000000000XXXGMT" and the message
// number (index + 1) is named in the result's line (a success either way).
[[nodiscard]] MailResult settle_dates(msg_rec& msg, int index);

// The packed date of a message that carries no date at all.
inline constexpr std::string_view no_date = "0000000000XXXGMT";

// Reduces every part file name of the message's part list to a base name:
// whatever stands up to the last "/" goes, and a name of "." or ".." is
// dropped (the part then gets a name of the program's making).
void reduce_part_names(msg_rec& msg);
