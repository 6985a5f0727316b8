#pragma once
// The header list of a composition: the headers the message will leave
// with, in the order they are written, read back from an edited file and
// merged by name.
//
// A list is a std::list of HeaderNode, so a node keeps its place (and any
// pointer to it stays valid) while others are added or removed.  Names keep
// the case the user wrote and compare without regard to ASCII case.  A value
// is held without the colon; a folded value keeps its line ends (a line end
// followed by a tab or blank).  Writing is where a value is made fit for a
// message: the writer unfolds what it is given, whatever it holds, and folds
// it again at white space, so no text held here can add a line of its own
// to a header block.

#include <cstdint>
#include <cstdio>
#include <list>
#include <optional>
#include <string>
#include <string_view>

// HeaderNode flags.
enum : uint32_t {
    HDR_DYNAMIC = 0x1,  // the value still holds choices, a prompt or a command: never written
};

struct HeaderNode {
    std::string name;   // without the colon, as written
    std::string value;  // without the colon; may be empty
    uint32_t flags = 0;
};

using HeaderList = std::list<HeaderNode>;

// A node of the name and value; flags 0.
[[nodiscard]] HeaderNode new_header(std::string_view name, std::string_view value);

// The first node of `name` (any case), or null.
[[nodiscard]] HeaderNode* find_header(HeaderList& list, std::string_view name);
[[nodiscard]] const HeaderNode* find_header(const HeaderList& list, std::string_view name);

// Removes every node of `name` (any case); the number removed.
size_t remove_headers(HeaderList& list, std::string_view name);

// Reads a header block from the stream's position into the list (appended
// after what it holds): lines beginning "From " before the first header
// are passed over; a line beginning with a blank or tab continues the
// header before it; an empty line ends the block and belongs to it; any
// other line must hold a colon before its first blank or tab, and one that
// does not ends the block without belonging to it, so that it stays the
// first line of what follows.  CR LF line ends read as LF; lines may be of
// any length.  The values lose their trailing white space.
//
// Returns the position just after the block (at the line that ended it
// when that line is no empty one); with no header read, the position it
// started at.  0 for no stream; -1 when memory ran out, the list then being
// emptied.  The stream is left at the returned position.
[[nodiscard]] int64_t read_headers(HeaderList& list, FILE* stream);

// read_headers over a text instead of a stream: the offset in `text` just
// after the block.
[[nodiscard]] size_t read_headers_text(HeaderList& list, std::string_view text);

// Merges the nodes of `name` (any case): the values that are not empty
// after their leading blanks and tabs are joined with `separator` into the
// first node, which keeps its place; the later nodes are removed.  The first
// node, or null when there is none.
HeaderNode* merge_headers(HeaderList& list, std::string_view name, std::string_view separator);

// The joined value merge_headers would make, leaving the list as it is;
// nothing when there is no node of the name.
[[nodiscard]] std::optional<std::string> merged_value(const HeaderList& list, std::string_view name,
                                                      std::string_view separator);

// Moves the nodes of `source` to the end of `destination`.  With `mode` 1
// a source node whose name the destination already holds is dropped first.
// Afterwards, when `separator` is given, every name of the destination is
// merged with it.  `source` is empty afterwards.
void merge_header_lists(HeaderList& destination, HeaderList& source,
                        std::optional<std::string_view> separator, int mode);

// Writes the list, each node that is not dynamic as "Name: value" lines.
//
// Not raw (a message's header block): the value is unfolded (every line
// end, with the blanks after it, becomes one blank; other control bytes
// but the tab become blanks), passed over when that leaves it empty,
// encoded in RFC 1522 words where it holds 8-bit text, and folded again at
// white space so that lines stay near 78 columns and never pass 998 bytes
// where a blank allows a break; a text header with an unbreakable run too
// long for that is written as encoded words, which can be broken anywhere.
// A node whose name is empty or holds a byte that a header name cannot
// (a control byte, a blank, a colon, 8-bit) is not written.
//
// Raw (the header part of an edit file, a listing): the value as stored,
// empty ones included, but for a line end inside it that is not followed
// by a blank or tab, which gets a tab after it so that the block reads
// back as the same headers.
//
// The lines go to `stream`, or with none to the current pager.  0, or -1
// when the stream refused a write (the lines after it are not written).
[[nodiscard]] int write_headers(const HeaderList& list, FILE* stream, bool raw);

// The text write_headers would write for one node (empty when the node is
// not written).
[[nodiscard]] std::string header_text(const HeaderNode& node, bool raw);

// Whether `name` can stand as a header name: 1 to 998 bytes of printable
// US-ASCII other than the colon.
[[nodiscard]] bool valid_header_name(std::string_view name);
