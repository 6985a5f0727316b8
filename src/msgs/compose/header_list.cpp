/*
 * Turns header text into a list of nodes, merges nodes by name and writes them out again. Both
 * readers cut their input into lines and hand them to one BlockParser, which appends nodes and
 * says where the block ends, so a stream and a text follow the same rules. Values stay as read,
 * leading blank and inner line ends included, and the merging functions skip leading blanks when
 * they join. Only header_text makes a value fit to send: it cleans first, then encodes, then
 * folds, so the line ends in its output come from the coder and the folder, not from the stored
 * value.
 */
#include "msgs/compose/header_list.h"

#include <sys/types.h>

#include <cerrno>
#include <new>
#include <unordered_map>

#include "general/ov_strings.h"
#include "msgs/encode/mimehead.h"
#include "msgs/mime/header_words.h"
#include "msgs/mime/mime_types.h"
#include "shell/msgout.h"
#include "shell/pager.h"

namespace {

// A value that is nothing but white space ends up empty.
void trim_trailing_space(std::string& s) {
    size_t n = s.size();
    while (n > 0 && (is_blank(s[n - 1]) || s[n - 1] == '\n' || s[n - 1] == '\r' ||
                     s[n - 1] == '\v' || s[n - 1] == '\f'))
        --n;
    s.resize(n);
}

// Reads the lines of one header block, one at a time.
class BlockParser {
public:
    // The list is held by reference and may already have nodes; the parser only adds behind them.
    explicit BlockParser(HeaderList& list) : list_(list) {}

    enum class Step {
        more,       // the line belongs to the block, which goes on
        end_with,   // the line ends the block and belongs to it
        end_before  // the line ends the block and belongs to what follows
    };

    Step feed(std::string_view line) {
        // The CR goes before the test for an empty line, so that a bare CR LF ends the block too.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Only before the first header. Later, a line such as "From joe" reaches the colon test
        // below, where its blank comes first and ends the block.
        if (!any_ && line.starts_with("From ")) return Step::more;
        if (line.empty()) return Step::end_with;
        // A line of blanks alone also lands here: it continues the header before it and does not
        // end the block. With no header yet there is nothing to continue, so the line is left to
        // what follows.
        if (is_blank(line.front())) {
            if (!any_) return Step::end_before;
            // The line keeps its leading blank, so the stored value has the form of a folded
            // header: "a" followed by the line " b" is held as "a\n b".
            list_.back().value.append("\n").append(line);
            return Step::more;
        }
        // Whichever of colon, blank and tab comes first decides: "Subject: x" is a header,
        // "Subject : x" and ": x" are not.
        const size_t p = line.find_first_of(": \t");
        if (p == std::string_view::npos || p == 0 || line[p] != ':') return Step::end_before;
        // The value starts right after the colon, so "To: joe" is stored as " joe". "To:" gives an
        // empty value.
        list_.push_back(new_header(line.substr(0, p), line.substr(p + 1)));
        if (!any_) first_ = std::prev(list_.end());
        any_ = true;
        return Step::more;
    }

    [[nodiscard]] bool any() const { return any_; }

    // Call once after the last line. Trimming waits until then because a continuation may still be
    // added to a value; nodes the list held before the parse are not touched.
    void finish() {
        if (!any_) return;
        for (auto it = first_; it != list_.end(); ++it) trim_trailing_space(it->value);
    }

private:
    HeaderList& list_;
    bool any_ = false;
    // Later additions do not disturb it, since a std::list iterator stays valid until its own node
    // is erased.
    HeaderList::iterator first_{};  // the first node read, once `any_`
};

// Control bytes have no place in a header: a line end (with the blanks
// after it) unfolds to one blank, any other control byte but the tab
// becomes a blank.
std::string clean_value(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        // Taken unsigned: where char is signed, an 8-bit byte would compare below 0x20 and be
        // blanked as a control byte.
        const unsigned char c = static_cast<unsigned char>(v[i]);
        if (c == '\r' || c == '\n') {
            // Takes a whole run of line ends and blanks at once, so "a\r\n\tb" gives "a b" and
            // "a\nBcc: x" gives "a Bcc: x", which stays one header.
            while (i + 1 < v.size() && (v[i + 1] == '\r' || v[i + 1] == '\n' || is_blank(v[i + 1])))
                ++i;
            out += ' ';
        } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
            out += ' ';
        } else {
            out += static_cast<char>(c);
        }
    }
    trim_trailing_space(out);
    return std::string(skip_blanks(out));
}

constexpr size_t fold_width = 78;
constexpr size_t line_limit = 998;

// Appends one physical line to `out`, broken at white space before column
// 78 where it is longer (at the first white space after it when none lies
// before), never before `first_break` (the value's first word stays on the
// line of the name).  Every piece holds more than white space; a line with
// no place to break stays whole.  Linear in the line's length.
void fold_physical(std::string_view line, size_t first_break, std::string& out) {
    // Each round writes one piece and moves pos to the blank it broke at. That blank then opens
    // the next piece, which is what makes the piece a continuation line.
    size_t pos = 0;
    while (line.size() - pos > fold_width) {
        size_t best = std::string_view::npos;
        size_t after_comma = std::string_view::npos;  // a break between list entries
        // Without this, the blank that opens a continued piece could be chosen as the next break,
        // giving a line of white space only.
        bool seen_text = false;
        for (size_t i = pos; i < line.size(); ++i) {
            if (is_blank(line[i])) {
                if (seen_text && i > pos && i > first_break) {
                    // Up to column 78 each later blank replaces the one before, so the last that
                    // fits wins; past it a blank counts only when none was found.
                    if (i - pos <= fold_width || best == std::string_view::npos) best = i;
                    if (i - pos <= fold_width && line[i - 1] == ',') after_comma = i;
                    if (i - pos > fold_width) break;
                }
            } else {
                seen_text = true;
                if (i - pos > fold_width && best != std::string_view::npos) break;
            }
        }
        // A break after a comma wins over a later plain blank: with ", " breaking at 40 and a
        // blank at 75, the piece ends at 40 and an entry is not split.
        if (after_comma != std::string_view::npos) best = after_comma;
        // A break leaves text after it too; trailing blanks are not a piece.
        if (best == std::string_view::npos ||
            line.find_first_not_of(" \t", best) == std::string_view::npos)
            break;
        out.append(line.substr(pos, best - pos)).append("\n");
        pos = best;
    }
    out.append(line.substr(pos));
}

// `text` is "Name: value"; `head` the length of "Name: ".
std::string fold_text(std::string_view text, size_t head) {
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t nl = text.find('\n', start);
        const std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // Only the first line carries the name, so only there is a break held back. For "Subject:
        // " head is 9, and the blank after the colon, at offset 8, cannot be chosen.
        fold_physical(line, start == 0 ? head : 0, out);
        if (nl == std::string_view::npos) break;
        out += '\n';
        start = nl + 1;
    }
    return out;
}

bool has_long_line(std::string_view text) {
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        const size_t end = nl == std::string_view::npos ? text.size() : nl;
        // The line end itself is not counted.
        if (end - start > line_limit) return true;
        if (nl == std::string_view::npos) return false;
        start = nl + 1;
    }
}

}  // namespace

HeaderNode new_header(std::string_view name, std::string_view value) {
    return HeaderNode{std::string(name), std::string(value), 0};
}

// The pointer stays good until that node is removed, whatever else is added to the list.
HeaderNode* find_header(HeaderList& list, std::string_view name) {
    for (HeaderNode& n : list)
        if (ci_equal(n.name, name)) return &n;
    return nullptr;
}

const HeaderNode* find_header(const HeaderList& list, std::string_view name) {
    for (const HeaderNode& n : list)
        if (ci_equal(n.name, name)) return &n;
    return nullptr;
}

size_t remove_headers(HeaderList& list, std::string_view name) {
    return list.remove_if([name](const HeaderNode& n) { return ci_equal(n.name, name); });
}

int64_t read_headers(HeaderList& list, FILE* stream) {
    if (!stream) return 0;
    // The stream must be seekable, as the line that ends the block may have to be given back. A
    // stream without a position fails here, before the list is touched.
    const off_t start = ftello(stream);
    if (start < 0) return -1;
    BlockParser parser(list);
    off_t pos = start;
    char* buf = nullptr;
    size_t cap = 0;
    try {
        while (true) {
            // getline returns -1 at the end of input as well as on failure; clearing errno keeps
            // an old ENOMEM from being taken for a new one.
            errno = 0;
            const ssize_t n = getline(&buf, &cap, stream);
            if (n < 0) {
                if (errno == ENOMEM) throw std::bad_alloc();
                break;
            }
            std::string_view line(buf, static_cast<size_t>(n));
            if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
            const BlockParser::Step step = parser.feed(line);
            if (step == BlockParser::Step::end_before) break;
            // Counts the bytes as read, line end included, and only once the line is known to
            // belong to the block.
            pos += n;
            if (step == BlockParser::Step::end_with) break;
        }
        parser.finish();
    } catch (const std::bad_alloc&) {
        std::free(buf);
        // Drops the nodes held before the call as well, not only those just read.
        list.clear();
        return -1;
    }
    std::free(buf);
    // Lines beginning "From " or an empty line without a header after or before them are given
    // back too.
    if (!parser.any()) pos = start;
    if (fseeko(stream, pos, SEEK_SET) != 0) return -1;
    return static_cast<int64_t>(pos);
}

// For "A: b\n\nbody" the result is 6: five bytes of header, one for the empty line, and the body
// starts there. Text without a header gives 0.
size_t read_headers_text(HeaderList& list, std::string_view text) {
    BlockParser parser(list);
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        const size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        const BlockParser::Step step = parser.feed(line);
        if (step == BlockParser::Step::end_before) break;
        pos = end;
        if (step == BlockParser::Step::end_with) break;
    }
    parser.finish();
    return parser.any() ? pos : 0;
}

HeaderNode* merge_headers(HeaderList& list, std::string_view name, std::string_view separator) {
    HeaderList::iterator first = list.end();
    std::string joined;
    size_t count = 0;
    bool any_value = false;
    for (auto it = list.begin(); it != list.end();) {
        if (!ci_equal(it->name, name)) {
            ++it;
            continue;
        }
        ++count;
        const std::string_view v = skip_blanks(it->value);
        if (!v.empty()) {
            if (any_value) joined.append(separator);
            joined.append(v);
            any_value = true;
        }
        if (first == list.end()) {
            // The iterator moves on before anything else happens; later matches are erased, but
            // this node stays as the place for the joined value.
            first = it++;
        } else {
            it = list.erase(it);
        }
    }
    if (first == list.end()) return nullptr;
    // A lone node keeps its value untouched, leading blank included.
    if (count > 1) first->value = std::move(joined);
    return &*first;
}

std::optional<std::string> merged_value(const HeaderList& list, std::string_view name,
                                        std::string_view separator) {
    std::optional<std::string> out;
    bool any_value = false;
    for (const HeaderNode& n : list) {
        if (!ci_equal(n.name, name)) continue;
        // Set at the first match, even one without text, so that a header that is there but empty
        // gives an empty string and a missing one gives nothing.
        if (!out) out.emplace();
        const std::string_view v = skip_blanks(n.value);
        if (v.empty()) continue;
        if (any_value) out->append(separator);
        out->append(v);
        any_value = true;
    }
    return out;
}

void merge_header_lists(HeaderList& destination, HeaderList& source,
                        std::optional<std::string_view> separator, int mode) {
    // Must run before the splice, while the two lists can still be told apart. Any other mode
    // keeps both sides.
    if (mode == 1) {
        source.remove_if([&destination](const HeaderNode& n) {
            return find_header(destination, n.name) != nullptr;
        });
    }
    // Moves the nodes themselves, so pointers to source nodes now point into the destination, and
    // source is left empty.
    destination.splice(destination.end(), source);
    if (!separator) return;
    // One pass: each name's first node collects the later ones.
    std::unordered_map<std::string, HeaderList::iterator> firsts;
    // Names are counted first so that one occurring once keeps its value exactly; only repeated
    // names lose their leading blanks.
    std::unordered_map<std::string, size_t> counts;
    for (auto it = destination.begin(); it != destination.end(); ++it)
        ++counts[lower_strcpy(it->name)];
    for (auto it = destination.begin(); it != destination.end();) {
        const std::string key = lower_strcpy(it->name);
        if (counts[key] < 2) {
            ++it;
            continue;
        }
        // The stored iterator stays valid because only later nodes of the name are erased. With
        // separator ", " the values " a", "" and " b" become "a, b" in the place of the first.
        auto [at, fresh] = firsts.try_emplace(key, it);
        const std::string_view v = skip_blanks(it->value);
        if (fresh) {
            it->value = std::string(v);
            ++it;
            continue;
        }
        std::string& into = at->second->value;
        if (!v.empty()) {
            if (!into.empty()) into.append(*separator);
            into.append(v);
        }
        it = destination.erase(it);
    }
}

bool valid_header_name(std::string_view name) {
    if (name.empty() || name.size() > line_limit) return false;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f || c == ':') return false;
    }
    return true;
}

std::string header_text(const HeaderNode& node, bool raw) {
    if (node.flags & HDR_DYNAMIC) return {};
    if (raw) {
        std::string out = node.name + ":";
        // A value read from a block usually brings its own blank, so adding one only when it is
        // missing keeps the text from growing at each round of editing.
        if (node.value.empty() || !is_blank(node.value.front())) out += ' ';
        for (size_t i = 0; i < node.value.size(); ++i) {
            out += node.value[i];
            // "a\nb" is written as "a", then a tab and "b". A line end closing the value gets a
            // tab too, since the newline added below would otherwise make an empty line and end
            // the block.
            if (node.value[i] == '\n' &&
                (i + 1 == node.value.size() || !is_blank(node.value[i + 1])))
                out += '\t';
        }
        out += '\n';
        return out;
    }
    if (!valid_header_name(node.name)) return {};
    const std::string value = clean_value(node.value);
    if (value.empty()) return {};
    // Everything from here on works on the cleaned value; the node itself is not changed.
    const word_charset charset = header_word_charset(value);
    // An address list that needs no words is folded here alone, between
    // its entries.
    std::string encoded =
        is_address_header(node.name) && count_8bit(value) == 0 && charset.ascii_based
            ? value
            : encode_header_value(node.name, value, charset);
    // What the coder leaves 8-bit in a header that is no text header (an
    // identifier, a keyword) goes as words too, rather than as raw bytes.
    if (!is_address_header(node.name) && count_8bit(encoded) != 0) {
        encoded.clear();
        encode_words(value, encoded, node.name.size() + 2, charset);
    }
    const size_t head = node.name.size() + 2;
    std::string out = fold_text(node.name + ": " + encoded, head);
    // Folding can leave a run without blanks over 998 bytes. The cleaned value is then encoded
    // afresh, not the text already encoded, and folded again.
    if (has_long_line(out) && is_text_header(node.name)) {
        encoded.clear();
        encode_words(value, encoded, head, charset);
        out = fold_text(node.name + ": " + encoded, head);
    }
    out += '\n';
    return out;
}

int write_headers(const HeaderList& list, FILE* stream, bool raw) {
    Pager* pager = stream ? nullptr : current_pager();
    for (const HeaderNode& n : list) {
        const std::string text = header_text(n, raw);
        // Dynamic nodes, and when not raw those with an unusable name or no text, come back empty
        // and leave no line.
        if (text.empty()) continue;
        if (stream) {
            // Success means only that stdio took the bytes; a write error may still show when the
            // stream is flushed or closed.
            if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return -1;
        } else if (pager) {
            pager_write(*pager, text);
        } else {
            // The text goes in as an argument, so a percent sign in a header is not read as a
            // format.
            print("%s", text.c_str());
        }
    }
    return 0;
}
