#pragma once
// The structure of a MIME message read from its bytes: the tree of its
// multipart containers, embedded messages and leaf parts, and the decoding
// of a leaf's content.
//
// The folder loader records the parts of a message's top level only; the
// display and the extraction of parts need the whole tree, which is read
// here, in one pass over the message, from a byte source (the folder's
// file).  The reading follows RFC 2046 as common readers apply it:
// - a part without Content-Type is text/plain (message/rfc822 inside
//   multipart/digest); a value that is no type/subtype is text/plain;
// - a multipart with a non-empty boundary is entered: its parts lie between
//   its delimiter lines ("--" boundary, blanks allowed after it), the line
//   end before a delimiter belongs to the delimiter, a closing delimiter
//   ("--" boundary "--") ends it, and a delimiter of any enclosing multipart
//   ends it too; one that never shows a delimiter, or has no boundary, is a
//   leaf;
// - a message/* part (but message/delivery-status, a leaf) holds one message,
//   whose own headers follow;
// - a part's header block ends at an empty line, at a line that is no
//   header (which then begins the content), or at a delimiter.
// Nodes are kept in the order of the message (a container before its parts),
// which is the order a depth-first walk visits them.  Leaves are numbered
// from 1 in that order.  Nesting deeper than mime_tree_max_depth makes a
// multipart a leaf, and after mime_tree_max_nodes nodes further delimiters
// are read as content, so that neither depth nor memory grows past a bound
// whatever the message holds.  Cost is linear in the message's length.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgs/mime/attach_rec.h"

inline constexpr int mime_tree_max_depth = 64;
inline constexpr size_t mime_tree_max_nodes = 10000;

// Reads up to `n` bytes at `offset` into `buf`: the count read (0 at the end
// of the data), or -1 on a read error.
using byte_reader = std::function<int64_t(int64_t offset, char* buf, size_t n)>;

struct mime_node {
    enum class Kind : unsigned char {
        leaf,       // content to show or extract
        multipart,  // its children are its parts
        message,    // a message/* part: its one child is the message it holds
    };
    Kind kind = Kind::leaf;
    // What the node's headers say, classified as the loader classifies a
    // part (msgs/mime_types.h parse_content_type): type (lower case),
    // params, encoding, content_name, description, disposition; offset and
    // length are those of its content.  For the message itself and every
    // embedded message, the headers are the message's.
    std::unique_ptr<attach_rec> part;
    int64_t header_start = 0;
    int64_t body_start = 0;  // the content's first byte
    int64_t body_end = 0;    // one past its last byte
    int parent = -1;         // index of the enclosing node; -1 for the message
    int depth = 0;
    std::vector<int> children;
    int number = 0;  // a leaf's number, from 1; 0 for a container
};

struct mime_tree {
    std::vector<mime_node> nodes;  // nodes[0] is the message
    std::vector<int> leaves;       // the leaves' indices, in order
    bool read_error = false;       // the source failed: the tree holds what was read
};

// Reads the message whose header block begins at `start` and which ends at
// `end` (positions of the source).  The tree always holds the message's
// node.
[[nodiscard]] mime_tree mime_tree_parse(const byte_reader& read, int64_t start, int64_t end);

// The type of a node as a lower-case type/subtype.
[[nodiscard]] std::string_view node_type(const mime_node& node);

// The decoded bytes of a leaf's content, handed to `sink` block by block:
// base64, quoted-printable and uuencode (x-uuencode, uuencode, x-uue) are
// decoded, everything else goes as it stands.  Every byte that can be
// decoded is handed on.  Returns the errors the decoder tolerated, or -1
// when the source failed.  `sink` returns false to stop early.
[[nodiscard]] int64_t decode_leaf(const byte_reader& read, const attach_rec& part,
                                  const std::function<bool(std::string_view)>& sink);

// The size of a leaf's content once decoded: exact for base64 from the
// count of its characters, found by decoding for quoted-printable and
// uuencode, the length itself otherwise.  -1 when the source failed.
[[nodiscard]] int64_t decoded_size(const byte_reader& read, const attach_rec& part);

// Which coder undoes a part's transfer encoding.
enum class PartCoding { none, base64, quoted_printable, uuencode };
[[nodiscard]] PartCoding part_coding(const attach_rec& part);
