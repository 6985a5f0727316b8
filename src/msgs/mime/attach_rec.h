#pragma once
// Attachment records: one per MIME body part, Sun-style attachment or
// RFC 1154 body part of a message, and one per file attached to a
// composition.
//
// A message record and a composition each hold a circular list of them
// (named_link lists, known by the head record, null when empty).  The list
// owns its records: free_attach_list releases them.  The folder loader
// fills a record from a part's header lines through parse_attach_header,
// which stores the value of every header of the attachment header table in
// its field; parse_content_type (msgs/mime_types.h) then classifies it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "general/named_link.h"
#include "msgs/mime/attach_text.h"
#include "msgs/mime/mime_params.h"

// Bits of attach_rec::flags kept here; AF_REMOVED and AF_OVERSIZED are in
// msgs/mime_params.h, and the folder loader keeps bits of its own.
enum : uint32_t {
    AF_TEMPORARY = 0x1,     // the file named by the node name belongs to the record
    AF_NAME_MADE_UP = 0x2,  // the sender gave the part no name
};

// A record is made zero-filled (every text empty, every number 0) and is
// never copied or moved: the node name points into `path`.  The text fields
// are attach_text (msgs/attach_text.h): 8 bytes when empty, and a value
// copied from another record's field is shared with it.
struct attach_rec : named_link {
    attach_rec() = default;
    attach_rec(const attach_rec&) = delete;
    attach_rec& operator=(const attach_rec&) = delete;

    // The node name: the full path of the file that holds the part's data
    // (an attached file, a temporary copy, or the file a message part is
    // written to).  Set it with attach_set_name.
    attach_text path;
    uint32_t flags = 0;
    int type_code = 0;  // msgs/mime_types.h codes
    int encoding_code = 0;
    int charset_code = 0;      // 0 when not text/plain
    int64_t offset = 0;        // where the part's content begins in the folder file
    int64_t length = 0;        // content length in bytes
    int64_t lines = 0;         // content length in lines
    attach_text type;          // type name: type/subtype, or the Sun or RFC 1154 word
    attach_text content_name;  // the name proposed for the part, without directory
    attach_text description;
    attach_text encoding;  // the coder that undoes the part's encoding; empty or "none": none
    attach_text transfer_encoding;  // the raw Content-Transfer-Encoding value
    attach_text content_id;
    attach_text mime_version;
    attach_text content_type;       // the Content-Type value; after parsing the bare type
    attach_text content_type_full;  // the whole value with parameters, before parsing
    attach_text disposition;        // the Content-Disposition value, parameters and all
    attach_text name_as_sent;       // the name as sent when content_name had to be changed
    attach_text decoding_hint;
    attach_text data_type;  // the type name attachment-types lookups find the part by
    mime_params params;
};

// Sets the record's path and makes the node name point at it (null for an
// empty path).
void attach_set_name(attach_rec& rec, std::string_view path);

// The part after / before `rec` on its list (the head after the tail).
[[nodiscard]] inline attach_rec* attach_next(const attach_rec* rec) {
    return static_cast<attach_rec*>(rec->next);
}
[[nodiscard]] inline attach_rec* attach_prev(const attach_rec* rec) {
    return static_cast<attach_rec*>(rec->prev);
}

// Links the record in as the tail of the list; the list owns it from here.
void attach_append(attach_rec*& head, attach_rec* rec);

// The n-th record counting the head as 1, or null.
[[nodiscard]] attach_rec* attach_nth(attach_rec* head, long n);

// How parse_attach_header stores a header's value.
enum class AttachAction : int {
    number = 0,   // the first run of digits in the value
    text = 1,     // the value, trimmed
    decoded = 2,  // the value with its RFC 1522 words decoded, trimmed
    rfc1154 = 3,  // the RFC 1154 "Encoding:" header (parse_encoding_item)
};

// A row of the attachment header table.  A row stores into at most one of
// the two fields; a row with neither is recognised only.
struct attach_header_row {
    AttachAction action;
    std::string_view header;  // with its ":"
    attach_text attach_rec::*text_field;
    int64_t attach_rec::*number_field;
};

// The attachment header table, in the order it is scanned.
extern const attach_header_row attach_header_table[];
extern const std::size_t attach_header_count;

// The row for a header line, or null; an empty text gives null.  With
// match_all clear, only rows that store a field take part and a row matches
// when the text begins with its header name (without regard to case); with
// it set, every row takes part and a row matches when its header name
// begins with the text (the message copier uses this to drop a part's
// attachment headers).
[[nodiscard]] const attach_header_row* find_attach_header(std::string_view text, bool match_all);

// Stores one header line of a part in the record, creating the record when
// `rec` is empty and the line is one of the table's storable headers.
// Returns true when the line was stored; a line that matches no storable
// row leaves everything as it was.
bool parse_attach_header(std::string_view line, std::unique_ptr<attach_rec>& rec);
// The same for a record the caller holds by a plain pointer (one already
// on a list, such as a message's own record): a record made here belongs
// to the caller, who appends it to a list or releases it with free_attach.
bool parse_attach_header(std::string_view line, attach_rec*& rec);

// Reads the first item of an RFC 1154 "Encoding:" value ("12 text, 230
// uuencode") into the record, creating it when `rec` is empty (also when
// the item holds no word): the line count, the type, the encoding unless
// the word is "signature", and the remaining words as the description.
// Returns the text after the item's comma with its leading blanks skipped
// (empty after the last item), or nothing when the item holds no word.
[[nodiscard]] std::optional<std::string_view> parse_encoding_item(std::string_view text,
                                                                  std::unique_ptr<attach_rec>& rec);
[[nodiscard]] std::optional<std::string_view> parse_encoding_item(std::string_view text,
                                                                  attach_rec*& rec);

// Releases one record, which must be on no list.  With `remove` set, a
// temporary record's file is deleted when its path is absolute.
void free_attach(attach_rec* rec, bool remove);

// Releases every record of the list, passing `remove` on, and leaves the
// list empty.
void free_attach_list(attach_rec*& head, bool remove);
