/*
 * Turns the bytes of a mail message into header fields, and header values into tokens, parameters
 * and content types. Header blocks can be read from a pipe, which consumes them, or from text in
 * memory, which yields views; both routes apply the same test for where a block ends and must be
 * changed together. Values keep their folding until mime_Unfold is called. The parsers above the
 * tokenizer are small state machines that pull one token at a time and continue from its rest
 * offset, and mime_ScanHeaders applies them to a whole header list.
 */
#include "syncstore/mime_read.h"

#include <algorithm>
#include <cstring>

#include "general/dpipe.h"
#include "general/except.h"
#include "general/ov_strings.h"

namespace {

constexpr std::string_view rfc822_specials = "()<>@,;:\\\".[]";
constexpr std::string_view mime_tspecials = "()<>@,;:\\\"/[]?=";

bool is_special(int c, bool tspecials) {
    // The negative value for the end of the data, NUL and bytes above 0x7f are specials in neither
    // set.
    if (c <= 0 || c > 0x7f) return false;
    return (tspecials ? mime_tspecials : rfc822_specials).find(static_cast<char>(c)) !=
           std::string_view::npos;
}

bool is_ctl(int c) {
    return (c >= 0 && c < 0x20) || c == 0x7f;
}

bool ends_block(int c) {
    // The RFC 822 set holds the colon, so a line that begins with ":" ends the block and a header
    // that passes this test has a name of at least one character.
    return c < 0 || c == ' ' || c == '\t' || is_ctl(c) || is_special(c, false);
}

// The value part of a header after its first line: the line's rest and
// line end, then each continuation line.
void read_value(dpipe& pipe, std::string& value, std::string_view line_end) {
    for (;;) {
        std::string_view end = mime_ReadLine(pipe, &value);
        if (end.empty()) return;
        value += line_end.empty() ? end : line_end;
        // The byte is only peeked at: when it is no blank or tab it begins the next header, or
        // ends the block, and has to stay in the pipe.
        int c = dpipe_Peekchar(pipe);
        if (c != ' ' && c != '\t') return;
    }
}

[[noreturn]] void raise_token(const char* name) {
    except_Raise(name, "mime_NextToken");
}

}  // namespace

std::string_view mime_ReadLine(dpipe& pipe, std::string* text) {
    std::string scratch;
    std::string& out = text != nullptr ? *text : scratch;
    for (;;) {
        // The bytes up to the line end are taken from the head segment in
        // one piece where it holds them: the same bytes as reading one by
        // one, without a call per byte and without putting a block back.
        if (pipe.available > 0 && !pipe.segments.empty()) {
            const dpipe_seg& seg = pipe.segments.front();
            // The smaller of the bytes in use and the bytes up to the buffer's end keeps both
            // searches inside the segment's buffer.
            const std::size_t run = std::min(seg.used, seg.buf.size() - seg.rd);
            const char* p = seg.buf.data() + seg.rd;
            const void* lf = std::memchr(p, '\n', run);
            std::size_t k = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : run;
            // Looking for a CR only before the LF gives the first line end of either kind: for
            // "ab\rcd\n" the LF is at 5, the CR at 2, and k becomes 2.
            if (const void* cr = std::memchr(p, '\r', k)) k = static_cast<std::size_t>(static_cast<const char*>(cr) - p);
            // With k at zero the line end itself is next and the code below takes it. A segment
            // without a line end is taken whole and the loop goes on to the following one.
            if (k > 0) {
                const std::size_t at = out.size();
                out.resize(at + k);
                (void)dpipe_Read(pipe, out.data() + at, k);
                // A caller that only skips the line gets no text, so the scratch is emptied after
                // each piece and does not grow with the line.
                if (text == nullptr) scratch.clear();
                continue;
            }
        }
        int c = dpipe_Getchar(pipe);
        if (c < 0) return {};
        if (c == '\n') return "\n";
        if (c == '\r') {
            if (dpipe_Peekchar(pipe) == '\n') {
                (void)dpipe_Getchar(pipe);
                return "\r\n";
            }
            return "\r";
        }
        out.push_back(static_cast<char>(c));
        if (text == nullptr) scratch.clear();
    }
}

// What was read before a raise is gone from the pipe and stays in `name`; mime_ReadHeaders differs
// by putting a malformed line back.
void mime_Header(dpipe& pipe, std::string* name, std::string& value, std::string_view line_end) {
    for (;;) {
        int c = dpipe_Getchar(pipe);
        if (c == ':') break;
        if (c < 0 || is_ctl(c) || c == ' ' || c == '\t')
            except_Raise("mime_err_Header", "mime_Header");
        if (name != nullptr) name->push_back(static_cast<char>(c));
    }
    read_value(pipe, value, line_end);
}

std::size_t mime_ReadHeaders(dpipe& pipe, MimeFieldList& headers, std::string_view line_end) {
    std::size_t added = 0;
    while (!ends_block(dpipe_Peekchar(pipe))) {
        // Take the first line whole so that a malformed one can be put back.
        std::string line;
        std::string_view end = mime_ReadLine(pipe, &line);
        std::size_t colon = line.find(':');
        bool good = colon != std::string::npos;
        for (std::size_t i = 0; good && i < colon; ++i) {
            int c = static_cast<unsigned char>(line[i]);
            if (is_ctl(c) || c == ' ' || c == '\t') good = false;
        }
        if (!good) {
            // The line end was consumed with the line, so both go back; the next reader then finds
            // the bytes as they were.
            std::string back = line + std::string(end);
            dpipe_Unread(pipe, back.data(), back.size());
            break;
        }
        MimeField f;
        f.name = line.substr(0, colon);
        f.value = line.substr(colon + 1);
        if (!end.empty()) {
            f.value += line_end.empty() ? end : line_end;
            int c = dpipe_Peekchar(pipe);
            // read_value takes a line before it looks at what follows, so it may be called only
            // once a continuation line is known to be next.
            if (c == ' ' || c == '\t') read_value(pipe, f.value, line_end);
        }
        headers.push_back(std::move(f));
        ++added;
    }
    return added;
}

// Reading starts at the front on every call and `spans` is appended to, so a caller that got
// nothing and tries again with more text has to clear `spans` first or it holds the earlier
// headers twice. The views are valid only as long as the bytes behind `text`.
std::optional<std::size_t> mime_HeaderSpans(std::string_view text, bool whole,
                                            std::vector<MimeSpan>& spans) {
    const std::size_t n = text.size();
    // The end of the line starting at `at` and the offset after its line end;
    // nothing when the line end (or the LF after a CR) may lie beyond the text.
    struct Line {
        // The two are equal just when the text stopped without a line end; the tests of `next`
        // against `end` below rely on this.
        std::size_t end, next;
    };
    auto line_at = [&](std::size_t at) -> std::optional<Line> {
        const char* p = text.data() + at;
        const void* lf = std::memchr(p, '\n', n - at);
        std::size_t k = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : n - at;
        if (const void* cr = std::memchr(p, '\r', k)) k = static_cast<std::size_t>(static_cast<const char*>(cr) - p);
        const std::size_t end = at + k;
        if (end == n) {
            if (!whole) return std::nullopt;
            return Line{end, end};
        }
        if (text[end] == '\n') return Line{end, end + 1};
        // A CR as the last byte may be half of a CR LF. For "A: b\r" the answer is nothing while
        // more bytes may come; with `whole` the line ends at 4 and the next offset is 5.
        if (end + 1 == n && !whole) return std::nullopt;
        return Line{end, end + 1 < n && text[end + 1] == '\n' ? end + 2 : end + 1};
    };
    std::size_t pos = 0;
    for (;;) {
        if (pos == n && !whole) return std::nullopt;
        if (ends_block(pos < n ? static_cast<unsigned char>(text[pos]) : -1)) return pos;
        const std::optional<Line> line = line_at(pos);
        if (!line) return std::nullopt;
        const std::string_view first = text.substr(pos, line->end - pos);
        const std::size_t colon = first.find(':');
        bool good = colon != std::string_view::npos;
        for (std::size_t i = 0; good && i < colon; ++i) {
            int c = static_cast<unsigned char>(first[i]);
            if (is_ctl(c) || c == ' ' || c == '\t') good = false;
        }
        if (!good) return pos;
        const std::size_t value_at = pos + colon + 1;
        std::size_t next = line->next;
        if (line->next > line->end) {
            // Continuation lines: each that begins with a blank or a tab.
            for (;;) {
                // Whether the header is finished shows only in the byte after its line end, so
                // even "A: b\n" is undecided without `whole`, and the header is not yet added to
                // `spans`.
                if (next == n && !whole) return std::nullopt;
                if (next == n || (text[next] != ' ' && text[next] != '\t')) break;
                const std::optional<Line> more = line_at(next);
                if (!more) return std::nullopt;
                next = more->next;
                if (more->next == more->end) break;
            }
        }
        // The value runs from just after the colon through the last continuation line: "To: a\r\n
        // b\r\n" gives the name "To" and the value " a\r\n b\r\n".
        spans.push_back({first.substr(0, colon), text.substr(value_at, next - value_at)});
        pos = next;
    }
}

// For "a\r\n  b\r\n" the result is "a b " with `fold` and "a  b" without. Blanks before a line end
// are kept either way.
void mime_Unfold(std::string& value, bool fold) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        char c = value[i];
        if (c != '\r' && c != '\n') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (!fold) {
            ++i;
            continue;
        }
        while (i < value.size() &&
               (value[i] == '\r' || value[i] == '\n' || value[i] == ' ' || value[i] == '\t'))
            ++i;
        out.push_back(' ');
    }
    value = std::move(out);
}

std::optional<MimeToken> mime_NextToken(std::string_view text, std::size_t start, bool tspecials) {
    std::size_t i = start;
    for (;;) {
        while (i < text.size() &&
               (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        if (i >= text.size()) return std::nullopt;
        if (text[i] != '(') break;
        // Comments nest: in "(a(b)c) x" the depth goes 1, 2, 1, 0 and the token found is "x". The
        // outer loop then starts over, since blanks or another comment may follow.
        int depth = 0;
        for (;; ++i) {
            // A CR raises here and in quoted strings, so a value folded inside either one has to
            // be unfolded before it is tokenized.
            if (i >= text.size() || text[i] == '\r') raise_token("mime_err_Comment");
            if (text[i] == '\\') {
                // The escaped character is stepped over, with the loop's own increment moving past
                // it, so an escaped parenthesis leaves the depth alone.
                ++i;
                if (i >= text.size()) raise_token("mime_err_Comment");
                continue;
            }
            if (text[i] == '(') ++depth;
            if (text[i] == ')' && --depth == 0) break;
        }
        ++i;
    }
    MimeToken t;
    // An empty quoted string is a token with empty text and `special` 0. Callers therefore tell
    // words from specials by `special`, not by the text; a quoted "=" is a word too.
    if (text[i] == '"') {
        for (++i;; ++i) {
            if (i >= text.size() || text[i] == '\r') raise_token("mime_err_String");
            if (text[i] == '"') break;
            if (text[i] == '\\') {
                ++i;
                if (i >= text.size()) raise_token("mime_err_String");
            }
            t.text.push_back(text[i]);
        }
        t.rest = i + 1;
        return t;
    }
    // Without the unsigned cast, a byte above 0x7f could be negative where char is signed; as it
    // is, such bytes become part of an atom.
    int c = static_cast<unsigned char>(text[i]);
    // The set decides the split: "text/plain" is three tokens with the MIME set and one atom with
    // that of RFC 822, while "1.0" is one atom with the MIME set and three tokens with the other.
    if (is_special(c, tspecials)) {
        t.text.assign(1, text[i]);
        t.special = text[i];
        t.rest = i + 1;
        return t;
    }
    // A control byte where a token begins would end an atom before its first
    // byte and stall the caller's loop: it is an atom of its own.
    std::size_t b = i++;
    while (!is_ctl(c) && i < text.size()) {
        c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || is_ctl(c) || is_special(c, tspecials)) break;
        ++i;
    }
    t.text.assign(text.substr(b, i - b));
    t.rest = i;
    return t;
}

void mime_ParseParams(std::string_view text, MimeFieldList& params) {
    // State 0 waits for a name, 1 for "=", 2 for the value. In "; charset=utf-8" the semicolon is
    // passed over in state 0, then the three tokens lead through 1 and 2 to the pair charset,
    // utf-8.
    int state = 0;
    std::string name;
    std::size_t pos = 0;
    while (auto t = mime_NextToken(text, pos, true)) {
        pos = t->rest;
        if (state == 0) {
            if (t->special == 0) {
                name = t->text;
                state = 1;
            }
        } else if (state == 1) {
            if (t->special == '=')
                state = 2;
            else if (t->special != 0)
                state = 0;
            else
                name = t->text;
        } else {
            // A special where the value belongs drops the pair, and the search for a name starts
            // again.
            if (t->special == 0) params.push_back({name, t->text});
            state = 0;
        }
    }
}

std::string mime_ParseValue(std::string_view text, MimeFieldList* params) {
    std::size_t pos = 0;
    while (auto t = mime_NextToken(text, pos, true)) {
        pos = t->rest;
        // Specials before the first word are passed over: "; inline" answers "inline".
        if (t->special != 0) continue;
        if (params != nullptr) mime_ParseParams(text.substr(pos), *params);
        return t->text;
    }
    return {};
}

std::string mime_ParseContentType(std::string_view text, std::string* subtype,
                                  MimeFieldList* params) {
    // State 0 waits for the type, 1 for the slash, 2 for the subtype. A special in the wrong place
    // starts the search anew, so type and subtype are reported only as words around a slash.
    int state = 0;
    std::string type;
    std::size_t pos = 0;
    while (auto t = mime_NextToken(text, pos, true)) {
        pos = t->rest;
        if (state == 0) {
            if (t->special == 0) {
                type = t->text;
                state = 1;
            }
        } else if (state == 1) {
            if (t->special == '/')
                state = 2;
            else if (t->special != 0)
                state = 0;
            else
                type = t->text;
        } else if (t->special == 0) {
            // The parameters come first, so when one of them raises, `subtype` is still untouched.
            if (params != nullptr) mime_ParseParams(text.substr(pos), *params);
            if (subtype != nullptr) *subtype = t->text;
            return type;
        } else {
            state = 0;
        }
    }
    return {};
}

MimeScan mime_ScanHeaders(const MimeFieldList& headers) {
    MimeScan s;
    bool type_done = false, encoding_done = false;
    for (const auto& h : headers) {
        if (type_done && encoding_done) break;
        if (!type_done && ci_equal(h.name, "content-type")) {
            MimeFieldList params;
            std::string sub;
            std::string type = mime_ParseContentType(h.value, &sub, &params);
            // type_done stays false here, so a later Content-Type header can still supply the
            // type.
            if (type.empty()) continue;
            s.type = type;
            s.subtype = sub;
            if (ci_equal(type, "multipart")) {
                for (const auto& p : params) {
                    if (ci_equal(p.name, "boundary")) {
                        s.boundary = p.value;
                        break;
                    }
                }
            }
            s.params = std::move(params);
            type_done = true;
        } else if (!encoding_done && ci_equal(h.name, "content-transfer-encoding")) {
            if (auto t = mime_NextToken(h.value, 0, false)) s.encoding = t->text;
            // This is set even when the value held no token: the first such header decides and
            // later ones are ignored.
            encoding_done = true;
        }
    }
    return s;
}
