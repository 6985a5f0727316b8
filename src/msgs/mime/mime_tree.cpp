/*
 * Reads a MIME message in one forward pass, builds a flat vector of nodes in message order, and
 * decodes the content of single parts on request. LineReader cuts the byte source into lines with
 * their positions; TreeReader::run takes a line as delimiter, header or content, and keeps only
 * the offsets of content. path_ holds the open nodes and containers_ the multiparts among them,
 * innermost last, and close_from shrinks both together. end_headers must give a node its part
 * before close_from can store the content range, which decode_leaf and decoded_size later read
 * from a byte source.
 */
#include "msgs/mime/mime_tree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "general/ov_strings.h"
#include "msgs/encode/base64.h"
#include "msgs/encode/quoted_printable.h"
#include "msgs/encode/uucode.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"

namespace {

// The source read line by line.  A line longer than the buffer is handed
// on cut to the buffer's size (its size still counts all of it): no line
// that long can be a delimiter, and no header of use is.
class LineReader {
public:
    // The text points into the reader's buffer or into held_, so it is good only until the next
    // call of next(). The offset, size and eol are plain numbers and outlast it, and run uses them
    // after its loop.
    struct Line {
        int64_t offset = 0;
        int64_t size = 0;       // with its line end
        std::string_view text;  // the line, or its first buffer's worth
        int eol = 0;            // the bytes of its line end: 0, 1 (LF) or 2 (CR LF)
    };

    LineReader(const byte_reader& read, int64_t start, int64_t end)
        : read_(read), pos_(start), end_(end) {}

    // Returns false once nothing is left, and then leaves `line` as it was. A failed read ends the
    // lines just as the end of the data does; failed() tells the two apart.
    bool next(Line& line);
    bool failed() const { return failed_; }

private:
    static constexpr size_t capacity = size_t{256} * 1024;
    bool fill();

    // Held by reference, so the function must outlive the reader.
    const byte_reader& read_;
    int64_t pos_;  // the source position of buf_[at_]
    // Pulled back to loaded_ when a read yields nothing, so that no later call asks the source
    // again.
    int64_t end_;
    std::string buf_;
    std::string held_;  // the start of a line longer than the buffer
    size_t at_ = 0;
    int64_t loaded_ = 0;  // the source position just past the buffer's bytes
    bool started_ = false;
    bool failed_ = false;
};

// Reads more behind what the buffer holds, keeping the bytes from at_ on.
bool LineReader::fill() {
    // Between lines, loaded_ - pos_ is the number of unread bytes in buf_; both begin at the start
    // position.
    if (!started_) {
        started_ = true;
        loaded_ = pos_;
        buf_.reserve(capacity);
    }
    if (loaded_ >= end_ || failed_) return false;
    // Consumed bytes are dropped only when more are needed, not once for each line. This moves the
    // kept bytes, so at_ has to return to 0 with them, and the text of an earlier Line is no
    // longer good.
    if (at_ > 0) {
        buf_.erase(0, at_);
        at_ = 0;
    }
    // Room is what the kept bytes leave free, so the buffer never grows past its capacity, however
    // long a line is.
    const size_t room = capacity - std::min(capacity, buf_.size());
    if (room == 0) return false;
    const size_t want =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(room), end_ - loaded_));
    const size_t had = buf_.size();
    buf_.resize(had + want);
    const int64_t got = read_(loaded_, buf_.data() + had, want);
    if (got <= 0) {
        buf_.resize(had);
        if (got < 0) failed_ = true;
        end_ = loaded_;  // a source shorter than it said
        return false;
    }
    // The source may return fewer bytes than were asked for; the rest of the enlarged buffer is
    // filler and must not be read as content.
    buf_.resize(had + static_cast<size_t>(got));
    loaded_ += got;
    return true;
}

bool LineReader::next(Line& line) {
    if (!started_) (void)fill();
    for (;;) {
        const char* from = buf_.data() + at_;
        const size_t avail = buf_.size() - at_;
        if (const size_t nl = std::string_view(from, avail).find('\n');
            nl != std::string_view::npos) {
            const size_t n = nl + 1;
            // The size counts the line end: "abc\r\n" at position 10 gives offset 10, size 5, eol
            // 2. A lone "\n" has n == 1, and the test on n keeps the look at the byte before it
            // inside the line.
            line = {pos_, static_cast<int64_t>(n), std::string_view(from, n),
                    n >= 2 && from[n - 2] == '\r' ? 2 : 1};
            at_ += n;
            pos_ += static_cast<int64_t>(n);
            return true;
        }
        if (buf_.size() - at_ < capacity && fill()) continue;
        if (avail == 0) return false;
        if (loaded_ >= end_ || failed_) {
            // The last line, without a line end.
            line = {pos_, static_cast<int64_t>(avail), std::string_view(from, avail), 0};
            at_ += avail;
            pos_ += static_cast<int64_t>(avail);
            return true;
        }
        // A line longer than the buffer: hand on its start, pass over the rest.
        std::string head(from, avail);
        int64_t size = static_cast<int64_t>(avail);
        // A CR may be the last byte of one block and its LF the first of the next. Carrying the
        // last byte over gives such a line eol 2 instead of 1.
        char last = head.back();
        int eol = 0;
        // Marks the whole buffer as consumed, so that fill() empties it; the start of the line
        // lives on in `head`.
        at_ = buf_.size();
        for (;;) {
            if (!fill()) break;
            const void* nl = std::memchr(buf_.data(), '\n', buf_.size());
            const size_t n =
                nl ? static_cast<size_t>(static_cast<const char*>(nl) - buf_.data()) + 1
                   : buf_.size();
            size += static_cast<int64_t>(n);
            // n runs up to and including the LF, so at_ now stands on the first byte of the next
            // line, or at the buffer's end when no LF was found.
            at_ = n;
            if (nl) {
                eol = (n >= 2 ? buf_[n - 2] : last) == '\r' ? 2 : 1;
                break;
            }
            if (n > 0) last = buf_[n - 1];
        }
        // The view in `line` must outlive this call, so the text moves from the local string to
        // the member first.
        held_ = std::move(head);
        line = {pos_, size, held_, eol};
        pos_ += size;
        return true;
    }
}

// Whether a line is a delimiter (1) or closing delimiter (2) of `delimiter`
// ("--" and the boundary); blanks may follow either.
int delimiter_kind(std::string_view line, std::string_view delimiter) {
    if (line.size() < delimiter.size() || line.compare(0, delimiter.size(), delimiter) != 0)
        return 0;
    line.remove_prefix(delimiter.size());
    int kind = 1;
    if (line.starts_with("--")) {
        kind = 2;
        line.remove_prefix(2);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // With the delimiter "--ab", the line "--ab \r\n" gives 1 and "--ab--\n" gives 2, but
    // "--abc\n" gives 0, because the "c" is left over.
    return line.empty() || line == "\n" || line == "\r\n" ? kind : 0;
}

bool is_blank(std::string_view line) {
    return line.empty() || line == "\n" || line == "\r\n";
}

// A header line, as common readers take one: a continuation (a leading
// blank or tab), an envelope line, or a field name of printable characters
// and a colon.
bool is_header_line(std::string_view line) {
    if (line.empty()) return false;
    if (line.front() == ' ' || line.front() == '\t') return true;
    if (line.starts_with("From ")) return true;
    for (char c : line) {
        if (c == ':') return true;
        // A space before the colon ends the scan: "Note: x" is a header line, while "Note this: x"
        // is not and so begins the content.
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    }
    return false;
}

// The two ends are tested one after the other, so a CR at the end goes even when no LF follows it.
std::string_view without_eol(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// The headers of one node that say what it is; the first of each counts.
struct NodeHeaders {
    // The enumerators index both `names` and `values`, so their order must be that of `names`, and
    // `count` must stay last.
    enum Field { type, encoding, disposition, description, id, count };
    static constexpr std::array<std::string_view, count> names = {
        "content-type", "content-transfer-encoding", "content-disposition", "content-description",
        "content-id"};
    // Longer values are cut here, which bounds the memory of a node's headers however many
    // continuation lines follow.
    static constexpr size_t value_limit = size_t{64} * 1024;

    std::array<std::optional<std::string>, count> values;
    int joining = -1;  // the field continuation lines go to; -1 none

    void line(std::string_view text) {
        text = without_eol(text);
        if (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
            // The leading blank is kept: "multipart/mixed;" and "\tboundary=x" join to
            // "multipart/mixed;\tboundary=x".
            if (joining >= 0) append(*values[static_cast<size_t>(joining)], text);
            return;
        }
        // Reset before the name is looked at. Otherwise the continuation lines of an unwanted or
        // repeated field would be joined to the wanted field before it.
        joining = -1;
        const size_t colon = text.find(':');
        if (colon == std::string_view::npos) return;
        const std::string_view name = trim_trailing_space(text.substr(0, colon));
        for (size_t f = 0; f < count; ++f) {
            if (!ci_equal(name, names[f]) || values[f]) continue;
            values[f].emplace();
            append(*values[f], trim_leading_space(text.substr(colon + 1)));
            joining = static_cast<int>(f);
            return;
        }
    }
    static void append(std::string& to, std::string_view text) {
        const size_t room = value_limit - std::min(value_limit, to.size());
        to.append(text.substr(0, room));
    }
};

// Changes A to Z only, so the result does not depend on the locale and other bytes stay as they
// are.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Works as a state machine over the lines: while in_headers_ is set, a line is offered to the
// innermost open node as a header. An object serves for one run, which moves the tree out of it.
class TreeReader {
public:
    TreeReader(const byte_reader& read, int64_t start, int64_t end) : lines_(read, start, end) {
        tree_.nodes.reserve(8);
        open_node(start, -1);
    }
    mime_tree run();

private:
    struct Container {
        int node;
        std::string delimiter;
        // Set by the closing delimiter. The container stays open, since the lines that follow
        // still count as its content, but its delimiter is no longer looked for.
        bool epilogue = false;
    };

    void open_node(int64_t header_start, int parent);
    void end_headers(int64_t body_start, bool cut_off);
    void close_from(size_t path_index, int64_t end);
    void delimiter(size_t k, int kind, const LineReader::Line& line);
    // The reference is good only until the next open_node, which may move the nodes.
    mime_node& cur() { return tree_.nodes[static_cast<size_t>(path_.back())]; }

    LineReader lines_;
    mime_tree tree_;
    std::vector<int> path_;  // the open nodes, the message first
    std::vector<Container> containers_;
    bool in_headers_ = true;
    bool part_started_ = false;  // the current part's headers have a line
    NodeHeaders headers_;
    int prev_eol_ = 0;  // the line end of the line before
};

// Appends a node and makes it the innermost open one, with empty header state. The limits on depth
// and node count are not tested here but before the call.
void TreeReader::open_node(int64_t header_start, int parent) {
    mime_node& n = tree_.nodes.emplace_back();
    n.header_start = n.body_start = n.body_end = header_start;
    n.parent = parent;
    const int index = static_cast<int>(tree_.nodes.size() - 1);
    if (parent >= 0) {
        // Both references are taken after emplace_back, which may have moved the nodes.
        mime_node& p = tree_.nodes[static_cast<size_t>(parent)];
        n.depth = p.depth + 1;
        p.children.push_back(index);
    }
    path_.push_back(index);
    in_headers_ = true;
    part_started_ = false;
    headers_ = NodeHeaders{};
}

// Classifies the node whose headers were read.  A node cut off by a
// delimiter before its headers ended holds nothing and opens nothing.
void TreeReader::end_headers(int64_t body_start, bool cut_off) {
    const int index = path_.back();
    mime_node* n = &cur();
    n->body_start = n->body_end = body_start;
    auto part = std::make_unique<attach_rec>();
    std::optional<std::string>* v = headers_.values.data();
    std::string type = v[NodeHeaders::type].value_or("");
    const std::string_view bare = trim_trailing_space(trim_leading_space(
        std::string_view(type).substr(0, std::min(type.find(';'), type.size()))));
    // The parent's type is known by now, because a node is classified before a child of it is
    // opened.
    const bool in_digest =
        n->parent >= 0 &&
        node_type(tree_.nodes[static_cast<size_t>(n->parent)]) == "multipart/digest";
    const size_t slash = bare.find('/');
    // An absent or empty value takes the default for its place. "text", "/plain", "text/" and
    // "a/b/c" all become a bare text/plain, without the parameters they came with. `bare` views
    // the string assigned here, so it must not be used afterwards.
    if (!v[NodeHeaders::type] || bare.empty()) {
        type = in_digest ? "message/rfc822" : "text/plain";
    } else if (slash == std::string_view::npos || slash == 0 || slash + 1 == bare.size() ||
               bare.find('/', slash + 1) != std::string_view::npos) {
        type = "text/plain";
    }
    part->content_type = type;
    // These fields are filled before parse_content_type, which reads the transfer encoding and the
    // disposition.
    part->transfer_encoding = lower(trim_trailing_space(v[NodeHeaders::encoding].value_or("")));
    if (v[NodeHeaders::disposition]) part->disposition = *v[NodeHeaders::disposition];
    if (v[NodeHeaders::description])
        part->description = trim_trailing_space(decode_part_header(*v[NodeHeaders::description]));
    if (v[NodeHeaders::id]) part->content_id = *v[NodeHeaders::id];
    // Set first, because parse_content_type clears it when the headers give a name.
    part->flags = AF_NAME_MADE_UP;
    parse_content_type(*part);
    // A type without a table row is left as it was written, so it is lowered for the
    // case-sensitive comparisons with "multipart/" and "message/".
    part->type = lower(part->type);
    part->data_type = part->type;
    n->part = std::move(part);
    in_headers_ = false;

    const std::string_view t = node_type(*n);
    // A node at the depth limit keeps the kind leaf. As no container is pushed for it, its own
    // delimiter lines are read as content.
    const bool room = n->depth < mime_tree_max_depth && tree_.nodes.size() < mime_tree_max_nodes;
    if (cut_off || !room) return;
    if (t.starts_with("multipart/")) {
        const std::string* boundary = mime_param_get("boundary", n->part->params);
        if (boundary && !boundary->empty()) {
            n->kind = mime_node::Kind::multipart;
            containers_.push_back({index, "--" + *boundary});
        }
    } else if (t.starts_with("message/") && t != "message/delivery-status") {
        // The kind is set before open_node, since `n` may dangle once the vector grows.
        // in_headers_ is on again afterwards, so the lines that follow are read as the embedded
        // message's headers.
        n->kind = mime_node::Kind::message;
        open_node(body_start, index);
    }
}

// Closes the open nodes from path_[path_index] on at `end`.
void TreeReader::close_from(size_t path_index, int64_t end) {
    // A node cut off in its headers has no content, and none before them.
    if (in_headers_ && path_index < path_.size())
        end_headers(std::max(end, cur().header_start), true);
    while (path_.size() > path_index) {
        mime_node& n = tree_.nodes[static_cast<size_t>(path_.back())];
        // The cut can lie before the body. With a blank line at 100 to 102 and the delimiter at
        // 102, body_start is 102 and `end` is 100; the maximum keeps the length at 0 instead of
        // -2.
        n.body_end = std::max(n.body_start, end);
        // Decided only at closing, because a child may turn up until then. For the same reason run
        // numbers the leaves after everything is closed.
        if (n.kind != mime_node::Kind::leaf && n.children.empty()) n.kind = mime_node::Kind::leaf;
        n.part->offset = n.body_start;
        n.part->length = n.body_end - n.body_start;
        // containers_ lists the open multiparts in the order of path_, so comparing the last
        // entries is enough to keep the two in step.
        if (!containers_.empty() && containers_.back().node == path_.back()) containers_.pop_back();
        path_.pop_back();
    }
}

void TreeReader::delimiter(size_t k, int kind, const LineReader::Line& line) {
    const int c = containers_[k].node;
    // The search always finds the node, since a container leaves containers_ together with its
    // node.
    const auto at = static_cast<size_t>(std::find(path_.begin(), path_.end(), c) - path_.begin());
    // The line end before a delimiter is not content: with "hi\r\n" at 50 and the delimiter at 54,
    // the cut is 52 and the part holds "hi".
    const int64_t cut = line.offset - prev_eol_;
    // A delimiter right after a delimiter of the same container starts no
    // empty part.
    const bool empty_part = kind == 1 && path_.size() == at + 2 && in_headers_ && !part_started_ &&
                            path_.back() == static_cast<int>(tree_.nodes.size()) - 1 &&
                            cur().header_start == line.offset;
    // Takes back the node opened by the delimiter before. It is the last node and its parent's
    // last child, so no other index changes.
    if (empty_part) {
        tree_.nodes[static_cast<size_t>(c)].children.pop_back();
        tree_.nodes.pop_back();
        path_.pop_back();
        in_headers_ = false;
    }
    // Closes the current part and whatever is nested in it, so an outer delimiter also ends inner
    // multiparts that were never closed.
    close_from(at + 1, cut);
    in_headers_ = false;
    if (kind == 2) {
        containers_[k].epilogue = true;
        return;
    }
    if (tree_.nodes.size() >= mime_tree_max_nodes) return;
    open_node(line.offset + line.size, c);
}

mime_tree TreeReader::run() {
    LineReader::Line line;
    while (lines_.next(line)) {
        int kind = 0;
        size_t k = containers_.size();
        if (line.text.starts_with("--") && tree_.nodes.size() < mime_tree_max_nodes) {
            // Goes from the innermost container outwards, so when two share a boundary the inner
            // one takes the line until it is closed. On a match k stays at the container found.
            while (k-- > 0) {
                if (containers_[k].epilogue) continue;
                if ((kind = delimiter_kind(line.text, containers_[k].delimiter)) != 0) break;
            }
        }
        if (kind != 0) {
            delimiter(k, kind, line);
        } else {
            // A line read as a header line, or the first line after the
            // headers (of a node that may open another header block).
            while (in_headers_) {
                if (is_blank(line.text)) {
                    // The blank line belongs to neither side: the content begins after it.
                    end_headers(line.offset + line.size, false);
                    break;
                }
                if (is_header_line(line.text)) {
                    headers_.line(line.text);
                    part_started_ = true;
                    break;
                }
                // The line is not used up here, and the content begins at its own offset. If this
                // node holds a message, the line is tested again for the message just opened; that
                // one has no headers, becomes text/plain and ends the loop.
                end_headers(line.offset, false);
            }
        }
        // Stored only after the line is handled, because delimiter() needs the line end of the
        // line before.
        prev_eol_ = line.eol;
    }
    // `line` still describes the last line read. If there was none, both numbers are 0 and the
    // maximum below puts the end at the start position.
    const int64_t end = line.offset + line.size;
    close_from(0, std::max(end, tree_.nodes[0].header_start));
    tree_.read_error = lines_.failed();
    int number = 0;
    for (size_t i = 0; i < tree_.nodes.size(); ++i) {
        mime_node& n = tree_.nodes[i];
        if (n.kind != mime_node::Kind::leaf) continue;
        n.number = ++number;
        tree_.leaves.push_back(static_cast<int>(i));
    }
    // A member is not moved on return by itself, and the nodes cannot be copied because they own
    // their parts through unique_ptr.
    return std::move(tree_);
}

// Decoding, in blocks read from the source.
template <typename Decoder>
int64_t decode_range(const byte_reader& read, const attach_rec& part, Decoder&& decode,
                     const std::function<bool(std::string_view)>& sink) {
    constexpr size_t block = size_t{64} * 1024;
    std::string in(block, '\0');
    std::string out;
    int64_t done = 0;
    while (done < part.length) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(block, part.length - done));
        const int64_t got = read(part.offset + done, in.data(), want);
        // Earlier blocks may have reached the sink already, so -1 does not mean that nothing was
        // handed on.
        if (got < 0) return -1;
        // The source ended before the stated length. Going on would repeat the same read, and
        // would hand the decoder an empty view, which stands for the end of the input.
        if (got == 0) break;
        done += got;
        out.clear();
        decode(std::string_view(in.data(), static_cast<size_t>(got)), out);
        if (!out.empty() && !sink(out)) return decode.errors();
    }
    out.clear();
    // The empty view tells the decoder that the input is over, so that it can hand on what it
    // still holds. UuRun learns its total only from this call.
    decode(std::string_view(), out);
    if (!out.empty()) (void)sink(out);
    return decode.errors();
}

// The four run types share the form decode_range expects: the call operator appends the decoded
// bytes to `out`, and errors() gives the count. The state lives across calls, as a block may end
// anywhere in the encoded text.
struct Base64Run {
    base64_decode_state state;
    void operator()(std::string_view in, std::string& out) {
        (void)base64_decode_block(in, out, state);
    }
    int64_t errors() const { return state.total_errors; }
};
struct QpRun {
    qp_decode_state state;
    int64_t total = 0;
    void operator()(std::string_view in, std::string& out) {
        // The count comes back for each call and is summed here, while the base64 state keeps its
        // own total.
        total += qp_decode_block(in, out, state);
    }
    int64_t errors() const { return total; }
};
struct UuRun {
    uu_decode_state state;
    int64_t total = 0;
    void operator()(std::string_view in, std::string& out) {
        const int64_t r = uudecode_line(in, out, state);
        // The finishing call gives the stream's total (-1: never uuencoded,
        // one error).
        if (in.empty()) total = r < 0 ? 1 : r;
    }
    int64_t errors() const { return total; }
};
struct CopyRun {
    void operator()(std::string_view in, std::string& out) { out.append(in); }
    int64_t errors() const { return 0; }
};

}  // namespace

// A node has no part while its headers are still being read; it then counts as text/plain.
std::string_view node_type(const mime_node& node) {
    return node.part ? node.part->type.view() : std::string_view("text/plain");
}

mime_tree mime_tree_parse(const byte_reader& read, int64_t start, int64_t end) {
    // An end before the start becomes an empty range, which still yields the message's node as an
    // empty text/plain leaf.
    return TreeReader(read, start, std::max(start, end)).run();
}

PartCoding part_coding(const attach_rec& part) {
    // The settled encoding goes first. parse_content_type leaves it empty for 7bit, 8bit and
    // binary, and the raw value used instead then names no coder either.
    const std::string_view e =
        part.encoding.empty() ? part.transfer_encoding.view() : part.encoding.view();
    if (ci_equal(e, "base64")) return PartCoding::base64;
    if (ci_equal(e, "quoted-printable")) return PartCoding::quoted_printable;
    if (ci_equal(e, "x-uuencode") || ci_equal(e, "uuencode") || ci_equal(e, "x-uue"))
        return PartCoding::uuencode;
    return PartCoding::none;
}

int64_t decode_leaf(const byte_reader& read, const attach_rec& part,
                    const std::function<bool(std::string_view)>& sink) {
    switch (part_coding(part)) {
        case PartCoding::base64:
            return decode_range(read, part, Base64Run{}, sink);
        case PartCoding::quoted_printable:
            return decode_range(read, part, QpRun{}, sink);
        case PartCoding::uuencode:
            return decode_range(read, part, UuRun{}, sink);
        case PartCoding::none:
            break;
    }
    return decode_range(read, part, CopyRun{}, sink);
}

int64_t decoded_size(const byte_reader& read, const attach_rec& part) {
    // Answered without touching the source, so a part that needs no decoding cannot give -1 here.
    if (part_coding(part) == PartCoding::none) return part.length;
    if (part_coding(part) != PartCoding::base64) {
        int64_t size = 0;
        const int64_t r = decode_leaf(read, part, [&](std::string_view bytes) {
            size += static_cast<int64_t>(bytes.size());
            return true;
        });
        return r < 0 ? -1 : size;
    }
    static const std::array<bool, 256> alphabet = [] {
        std::array<bool, 256> a{};
        for (unsigned char c :
             std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"))
            a[c] = true;
        return a;
    }();
    int64_t chars = 0;
    // CopyRun hands on the raw characters, so they are counted without being decoded.
    const int64_t r = decode_range(read, part, CopyRun{}, [&](std::string_view bytes) {
        for (unsigned char c : bytes) chars += alphabet[c];
        return true;
    });
    // Four characters carry three bytes. "=" and line ends are not in the alphabet, so "TWE="
    // counts 3 characters and 3 * 3 / 4 gives 2 bytes, while "TQ==" counts 2 and gives 1.
    return r < 0 ? -1 : chars * 3 / 4;
}
