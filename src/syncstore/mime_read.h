#pragma once
// The store's own RFC 822 and MIME reader over byte pipes: lines with any of
// the three line ends, the header block as name/value pairs, unfolding, the
// tokenizer and the parameter and content-type parsers.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct dpipe;

struct MimeField {
    std::string name;
    std::string value;  // a header's value keeps its line ends and continuation lines
};
using MimeFieldList = std::vector<MimeField>;

// Appends the next line's text, without its line end, to `text` (when given)
// and answers the line end met: "\n", "\r" or "\r\n" (also when the CR and
// the LF arrive in different blocks), or empty at the end of the data (what
// was read is appended all the same).
std::string_view mime_ReadLine(dpipe& pipe, std::string* text);

// Reads one header: the name up to ":", the value after it with its line
// end (replaced by `line_end` when that is not empty) and every continuation
// line.  Raises "mime_err_Header" (value "mime_Header") when the name meets
// the end of the data, a control byte, DEL, a blank or a tab.
void mime_Header(dpipe& pipe, std::string* name, std::string& value, std::string_view line_end);

// Appends the headers of the block at the front of the pipe and answers how
// many were added.  The block ends at the end of the data, at a line that
// begins with a blank, a tab, a control byte, DEL or an RFC 822 special (the
// empty line among them), and at a line whose name is malformed (a "From "
// line, a line without a colon): one bad line written by an outside sender
// ends the block like the empty line, it does not make the message
// unreadable.  The line that ended the block stays in the pipe.
std::size_t mime_ReadHeaders(dpipe& pipe, MimeFieldList& headers, std::string_view line_end);

// A header of a block held in memory: views into the caller's bytes.
struct MimeSpan {
    std::string_view name;
    std::string_view value;  // with its line ends and continuation lines, as mime_ReadHeaders keeps it
};

// Reads the header block at the front of `text` as mime_ReadHeaders reads it
// from a pipe (with no `line_end`), appends its headers to `spans` and
// answers the offset of the first byte after the block: the line that ended
// it starts there.  With `whole` the text is all the data; without, more
// bytes follow it, and when telling where the block ends needs a byte beyond
// the text the answer is nothing (`spans` then holds what was read).
std::optional<std::size_t> mime_HeaderSpans(std::string_view text, bool whole,
                                            std::vector<MimeSpan>& spans);

// Unfolds a value in place.  With `fold`, each line end with every blank,
// tab, CR and LF after it becomes one blank (so a folded value ends with a
// blank); without, only CRs and LFs are removed.
void mime_Unfold(std::string& value, bool fold);

struct MimeToken {
    std::string text;   // a quoted string without its quotes and escapes
    char special = 0;   // the special character the token is, 0 for an atom or quoted string
    std::size_t rest = 0;  // offset just after the token
};

// The next token of `text` from `start`, or nothing when only blanks and
// comments remain.  The specials are the MIME tspecials when `tspecials` is
// set, else those of RFC 822.  Raises "mime_err_String" or
// "mime_err_Comment" (value "mime_NextToken") for a quoted string or comment
// that is not closed or holds a CR.
std::optional<MimeToken> mime_NextToken(std::string_view text, std::size_t start, bool tspecials);

// Appends the name=value pairs of a parameter list (names keep their case).
void mime_ParseParams(std::string_view text, MimeFieldList& params);
// The first word of a header value; the parameters after it go to `params`
// when given.
std::string mime_ParseValue(std::string_view text, MimeFieldList* params);
// The type of a content type, its subtype through `subtype` and its
// parameters into `params`; empty when the text has no complete type/subtype.
std::string mime_ParseContentType(std::string_view text, std::string* subtype, MimeFieldList* params);

struct MimeScan {
    std::string type, subtype, boundary, encoding;  // empty when not found
    MimeFieldList params;                           // the content type's parameters
};
// Finds the first complete Content-Type (with its boundary when multipart)
// and the first Content-Transfer-Encoding of a header list.
MimeScan mime_ScanHeaders(const MimeFieldList& headers);
