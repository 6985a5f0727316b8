#pragma once
// The state of one message copy and the pieces of the copy filter that need
// no folder file: the copy flags, the options record built from a list of
// tagged values, line ranges, the rebuilt status lines and the test of a
// header name against the ignore and retain lists.
//
// Every command that writes a message out hands copy_msg (msgs/copy_msg.h)
// a word of copy flags; the options record is what the copy keeps while it
// runs, line by line.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

struct msg_rec;
struct attach_rec;

// Copy flags.
enum : uint32_t {
    COPY_BODY_ONLY = 0x1,    // the headers and the blank line after them are not written
    COPY_ALL_HEADERS = 0x2,  // no header filtering, no squeezing of blank lines
    COPY_INDENT = 0x8,      // pre_indent_str, the indentation prefix on every line, post_indent_str
    COPY_TOP_LINES = 0x10,  // at most line_limit lines (toplines, else the screen height)
    COPY_STRIP_LOCAL = 0x20,  // no envelope line and none of the folder's own status headers
    COPY_KEEP_NEW = 0x40,     // rebuilt status lines keep an unread new message new
    COPY_UPDATE_STATUS =
        0x80,              // old status lines dropped, new ones written at the end of the headers
    COPY_DISPLAY = 0x100,  // display form: header words decoded, part summaries, text decoded
    COPY_DROP_SEPARATORS = 0x200,  // separator lines of a delimited source are dropped
    COPY_HEADERS_ONLY = 0x400,     // measuring: the copy ends at the end of the headers
    COPY_ADD_STATUS =
        0x800,  // with COPY_HEADERS_ONLY: status lines also without a "Status:" header
    COPY_RETAIN_ONLY = 0x2000,      // the retain list decides even when it is empty
    COPY_NO_RETAIN = 0x4000,        // only the ignore list is consulted
    COPY_PRIORITY_ONLY = 0x100000,  // rebuilt status lines: the priority line only
    COPY_REMOVE_PARTS = 0x200000,   // set by copy_msg: parts marked for removal become stubs
    COPY_FAST = 0x400000,           // an unchanged message may go as raw bytes; no flush at the end
    // The destination is a mailbox of "From " separator lines: every line
    // that begins "From ", in the headers or the body, is written as
    // ">From ", so that it cannot be read back as the start of a message.
    // Only the message's first line stays, when it is its separator and
    // the writer made none (copy_opts::own_separator).
    COPY_TO_MAILBOX = 0x1000000,
};

// Bits of attach_rec::flags the copy keeps (beside AF_REMOVED and
// AF_OVERSIZED of msgs/mime_params.h).
enum : uint32_t {
    AF_PRIMARY = 0x4,      // the part shown first; set by the first copy of the message
    AF_INLINE = 0x8,       // shown inline whatever its size
    AF_NOT_INLINE = 0x10,  // never shown inline
};

// Where the line being copied lies.
struct copy_state {
    bool in_headers = true;
    bool in_body = false;
    bool before_part = false;    // before the start of the current part (the boundary area)
    bool in_part = false;        // inside the current part
    bool partial_line = false;   // the last line did not end with a line end
    bool boundary_line = false;  // the last line was a MIME boundary line
    bool past_first = false;     // a line past a leading delimiter line was seen
};

// A line range: the copy starts at the first line that begins with `first`
// and ends after the first later line that begins with `last`.
struct line_range {
    std::string first;
    std::string last;
    bool has_last = false;
    size_t match_len = 0;  // the length of the pattern now awaited
    bool active = false;
    bool ended = false;
};

struct copy_opts {
    uint32_t flags = 0;
    uint32_t src_kind = 8;       // folder kind of the source (FK_STANDARD)
    uint32_t dst_kind = 8;       // folder kind of the destination
    msg_rec* msg = nullptr;      // borrowed
    attach_rec* part = nullptr;  // the current part (borrowed), or none
    copy_state state;
    line_range range;
    int64_t lines = 0;     // lines written so far: the result of the copy
    int64_t position = 0;  // bytes of the message consumed so far
    int64_t line_limit = 0;
    int squeeze = 0;  // 0 off; else 1 plus the blank lines just seen
    int width = 80;   // the columns the display folds long headers to
    bool skip_header = false;
    bool to_pager = false;
    // With COPY_TO_MAILBOX: a first line that is a separator stays the
    // message's own (false when the writer put a separator of its own
    // before the message, and the line is then text like any other).
    bool own_separator = true;
    std::string prefix;       // the expanded indentation prefix
    msg_rec* dest = nullptr;  // borrowed: its m_size grows by every byte written
    std::string buffer;       // prefixes, status lines and summaries are assembled here
    std::string boundary;     // the message's MIME boundary (with COPY_REMOVE_PARTS)
};

// Tags of make_copy_opts.
enum : uint16_t {
    CT_FLAGS = 2,      // uint32_t: flags
    CT_KINDS = 3,      // uint32_t: both src_kind and dst_kind
    CT_SRC_KIND = 4,   // uint32_t
    CT_DST_KIND = 5,   // uint32_t
    CT_PREFIX = 7,     // text: prefix
    CT_MSG = 9,        // msg_rec*: msg
    CT_TO_PAGER = 10,  // uint32_t: to_pager when non-zero
    CT_RANGE = 11,     // text: a line range, read by parse_range
    CT_DEST = 13,      // msg_rec*: dest
    CT_BUFFER = 16,    // text: the work buffer, as given
    CT_GIVEN = 17,     // uint32_t t below 18: tag t counts as given; 11 re-arms the range
    CT_END = 18,       // ends the list
};

// One entry of the list: a tag and its value.
struct CopyTag {
    uint16_t tag;
    std::variant<std::monostate, uint32_t, std::string_view, msg_rec*> value;
};

// Fills `opts` from the tags in order (up to CT_END when the list holds
// one), then applies the defaults of the tags not given and the rules that
// tie flags together:
// - COPY_UPDATE_STATUS adds COPY_ALL_HEADERS; otherwise COPY_ALL_HEADERS
//   without COPY_STRIP_LOCAL is dropped while the variable alwaysignore is
//   set with an empty value;
// - the current part: the message's first part when its type is not text
//   (the first copy marks it AF_PRIMARY, and the plain text part after a
//   multipart head too), else none;
// - squeeze on when the variable squeeze is set and COPY_ALL_HEADERS is not;
// - with COPY_TOP_LINES the limit is the variable toplines, else the screen
//   height (the variable screen, else 24);
// - the buffer starts as a copy of the prefix (unless CT_BUFFER gave it);
// - a range with a first pattern removes COPY_DISPLAY;
// - with COPY_REMOVE_PARTS the boundary is the part's "boundary" parameter.
// A tag that is not accepted (6, 8, 12, 14, 15, below 2 or above 18) is
// reported (23712) and passed over; so is a value of the wrong kind.
copy_opts& make_copy_opts(copy_opts& opts, std::initializer_list<CopyTag> tags);

// Reads a range text into `range`: "/first/,/last/" (the closing "/" may be
// missing, and then there is no last pattern; "//,..." starts at the first
// line); any other text is the first pattern as a whole.
void parse_range(line_range& range, std::string_view text);

// Re-arms a range for another copy: active when it has neither a first nor
// a last pattern, not ended, awaiting the first pattern.
void rearm_range(line_range& range);

// Whether `line` lies inside the range, moving the range on: a line that
// begins with the first pattern starts it, and the line that begins with
// the last one is the last line inside.
[[nodiscard]] bool range_test(line_range& range, std::string_view line);

// Appends the rebuilt status lines of a message record to `out`: an
// "X-Ov-Priority:" line naming the priorities 1 to 31 that are set and have
// a name, then (unless COPY_PRIORITY_ONLY) a "Status:" line and the blank
// line that ends the headers.  Returns the number of lines appended.
int status_header(const msg_rec& msg, uint32_t flags, std::string& out);

// Whether the header `name` (its text before the colon, or a whole envelope
// line) is hidden by a copy with `flags` that has (or has not) a current
// part: the folder's own headers with COPY_STRIP_LOCAL; nothing else with
// COPY_ALL_HEADERS; otherwise the retain list decides when it is not empty
// (or with COPY_RETAIN_ONLY), unless COPY_NO_RETAIN; else the part-structure
// headers while a part is current, and the names of the ignore list.
// Names compare without regard to case; list entries may be patterns.
[[nodiscard]] bool header_ignored(std::string_view name, uint32_t flags, bool has_part);
