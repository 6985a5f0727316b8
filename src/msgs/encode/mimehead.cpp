/*
 * Finds and decodes encoded words in received header values, and writes outgoing values as Q words
 * folded to a line width. On the way in, shape_at locates a word without decoding it, decode_shape
 * decodes it, and split_header_words joins the results into runs. On the way out,
 * encode_header_value picks the route: address headers are cut into entries so that only phrases
 * and comments are encoded, while other values go to encode_words as a whole. The writing
 * functions pass along a column that must match the end of the output string, because each folding
 * decision rests on it.
 */
#include "msgs/encode/mimehead.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "msgs/encode/base64.h"
#include "msgs/encode/quoted_printable.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;
// Encoded words close before passing this column; "?=" takes two more.
constexpr std::size_t word_limit = 74;

// ASCII only and independent of the locale; bytes of 128 and above compare exactly.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool istarts_with(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// Shuts out the space and, whether plain char is signed or not, the bytes of 128 and above.
bool is_printable(char c) {
    return c > ' ' && c < '\x7f';
}

// Where a word's text begins and ends, or `ok` false when `text` holds no
// word at `at`.  `find_close(from)` gives the first "?=" at or after `from`
// and `find_eol(from)` the first CR or LF (npos for none).
struct word_shape {
    bool ok = false;
    // The "?" after the charset stands here, and the encoding letter one place further.
    std::size_t charset_end = 0;  // the charset is text[at + 2, charset_end)
    std::size_t text_begin = 0;
    std::size_t text_end = 0;  // where "?=" stands
};

// The searches are passed in so that a single lookup can scan directly while split_header_words
// reuses earlier answers. In "=?utf-8?Q?=41?=" charset_end is 7, text_begin 10 and text_end 13.
template <typename FindClose, typename FindEol>
word_shape shape_at(std::string_view text, std::size_t at, FindClose find_close, FindEol find_eol) {
    word_shape w;
    const std::size_t n = text.size();
    if (text.substr(at, 2) != "=?") return w;
    std::size_t i = at + 2;
    while (i < n && text[i] != '?' && is_printable(text[i])) ++i;
    if (i >= n || text[i] != '?') return w;
    w.charset_end = i;
    if (i + 2 >= n || !is_printable(text[i + 1]) || text[i + 1] == '?' || text[i + 2] != '?')
        return w;
    w.text_begin = i + 3;
    // Searching from text_begin keeps the "?" after the encoding letter from pairing with a "="
    // that opens the text, as in "Q?=41".
    const std::size_t close = find_close(w.text_begin);
    if (close == npos) return w;
    const std::size_t eol = find_eol(w.text_begin);
    if (eol != npos && eol < close) return w;
    w.text_end = close;
    w.ok = true;
    return w;
}

decoded_word decode_shape(std::string_view text, std::size_t at, const word_shape& w) {
    decoded_word d;
    // Counted from "=?" through the closing "?=", hence the 2.
    d.length = w.text_end + 2 - at;
    d.charset = text.substr(at + 2, w.charset_end - (at + 2));
    d.encoding = text[w.charset_end + 1];
    const std::string_view encoded = text.substr(w.text_begin, w.text_end - w.text_begin);
    if (d.encoding == 'B' || d.encoding == 'b') {
        base64_decode_state st;
        // An empty block means the end of the stream to the decoder, so empty text skips this call
        // and gets the closing one alone.
        if (!encoded.empty()) d.errors += base64_decode_block(encoded, d.bytes, st);
        // The closing call judges the last group; without it missing padding would go uncounted.
        d.errors += base64_decode_block({}, d.bytes, st);
        d.kind = decoded_word::kind_t::decoded;
    } else if (d.encoding == 'Q' || d.encoding == 'q') {
        qp_decode_state st;
        st.mode = qp_mode::q_words;
        if (!encoded.empty()) d.errors += qp_decode_block(encoded, d.bytes, st);
        d.errors += qp_decode_block({}, d.bytes, st);
        d.kind = decoded_word::kind_t::decoded;
    } else {
        d.kind = decoded_word::kind_t::bad_encoding;
    }
    return d;
}

// A forward-only search: the queries of one split come in rising order, so
// each byte of the value is looked at a bounded number of times.
class forward_find {
public:
    forward_find(std::string_view text, bool eol) : text_(text), eol_(eol) {}
    std::size_t operator()(std::size_t from) {
        // A remembered hit still holds while `from` lies between the last query and that hit, and
        // npos holds for every later start. A value with many "=?" and no "?=" is thus scanned for
        // the close once, not once per candidate. A query that steps back searches afresh.
        if (from < last_from_ || found_ == unknown || (found_ != npos && found_ < from))
            found_ = search(from);
        last_from_ = from;
        return found_;
    }

private:
    // Differs from npos, which is a real answer: searched, and nothing there.
    static constexpr std::size_t unknown = npos - 1;
    std::size_t search(std::size_t from) const {
        if (eol_) return text_.find_first_of("\r\n", from);
        return text_.find("?=", from);
    }
    std::string_view text_;
    bool eol_;
    std::size_t found_ = unknown;
    std::size_t last_from_ = 0;
};

// Plain text unfolded: a line end followed by a blank is dropped.
void append_unfolded(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t e = text.find_first_of("\r\n", i);
        if (e == npos) {
            out.append(text, i, npos);
            return;
        }
        out.append(text, i, e - i);
        std::size_t after = e + 1;
        if (text[e] == '\r' && after < text.size() && text[after] == '\n') ++after;
        // The blank after a dropped line end stays in the output, because `i` moves on to it:
        // "a\r\n b" becomes "a b". A line end that closes the text is kept.
        if (after >= text.size() || !is_blank(text[after])) out.append(text, e, after - e);
        i = after;
    }
}

bool all_space(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return is_space(c); });
}

}  // namespace

bool is_address_header(std::string_view name) {
    static constexpr std::array<std::string_view, 9> names = {
        "From",        "To",        "Cc",        "Bcc",       "Reply-To",
        "Resent-From", "Resent-To", "Resent-Cc", "Resent-Bcc"};
    return std::any_of(names.begin(), names.end(),
                       [name](std::string_view n) { return iequals(n, name); });
}

bool is_text_header(std::string_view name) {
    if (iequals(name, "Comments") || iequals(name, "Content-Description") ||
        iequals(name, "Subject"))
        return true;
    return istarts_with(name, "X-") && !iequals(name, "X-Mailer");
}

std::size_t count_8bit(std::string_view text) {
    // The cast matters where plain char is signed: such bytes would be negative there and never
    // reach 128.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 128; }));
}

decoded_word decode_word(std::string_view text) {
    const word_shape w = shape_at(
        text, 0, [text](std::size_t from) { return text.find("?=", from); },
        [text](std::size_t from) { return text.find_first_of("\r\n", from); });
    if (!w.ok) return {};
    return decode_shape(text, 0, w);
}

// `p` hunts for candidates while text_start marks the first byte not yet in a run, so a rejected
// candidate simply stays in the plain text. "Re: =?utf-8?Q?a?= =?UTF-8?Q?b?=" gives a text run
// "Re: " and one word run "ab" with charset "utf-8".
std::vector<header_run> split_header_words(std::string_view value) {
    std::vector<header_run> runs;
    forward_find find_close(value, false);
    forward_find find_eol(value, true);
    const std::size_t n = value.size();
    std::size_t text_start = 0;  // plain text not yet in a run begins here
    bool after_word = false;     // the last run ended with an encoded word at text_start
    std::size_t p = 0;
    while ((p = value.find("=?", p)) != npos) {
        // Many mailers put a display name's encoded word inside double
        // quotes; it is read there as Python's and mutt's readers read it.
        const bool apart_before =
            p == 0 || is_space(value[p - 1]) || value[p - 1] == '(' || value[p - 1] == '"';
        word_shape w;
        // Passed by reference because shape_at takes its finders by value; copies would lose the
        // remembered positions, and with them the linear cost.
        if (apart_before) w = shape_at(value, p, std::ref(find_close), std::ref(find_eol));
        const std::size_t end = w.ok ? w.text_end + 2 : 0;
        if (!w.ok || (end < n && !is_space(value[end]) && value[end] != ')' && value[end] != '"')) {
            ++p;
            continue;
        }
        decoded_word d = decode_shape(value, p, w);
        const std::string_view between = value.substr(text_start, p - text_start);
        // White space counts as a separator only after a word; before the first word it remains
        // text.
        const bool adjacent = after_word && all_space(between);
        if (!between.empty() && !adjacent) {
            header_run t;
            append_unfolded(t.bytes, between);
            runs.push_back(std::move(t));
        }
        if (d.kind == decoded_word::kind_t::bad_encoding) {
            header_run r;
            r.kind = header_run::kind_t::bad_encoding;
            r.encoding = d.encoding;
            // Never merged, even with a neighbour of the same letter: each such word gives its own
            // run.
            runs.push_back(std::move(r));
        } else if (adjacent && runs.back().kind == header_run::kind_t::word &&
                   iequals(runs.back().charset, d.charset)) {
            runs.back().bytes += d.bytes;
            runs.back().errors += d.errors;
        } else {
            header_run r;
            r.kind = header_run::kind_t::word;
            // Copied, since the decoded word's charset is only a view into the caller's value.
            r.charset = std::string(d.charset);
            r.bytes = std::move(d.bytes);
            r.errors = d.errors;
            runs.push_back(std::move(r));
        }
        after_word = true;
        p = text_start = end;
    }
    if (text_start < n) {
        header_run t;
        append_unfolded(t.bytes, value.substr(text_start));
        runs.push_back(std::move(t));
    }
    return runs;
}

namespace {

// Bytes of the character at text[i]: in UTF-8 a lead byte and the
// continuation bytes that follow it (at most three); elsewhere one byte.
std::size_t char_length(std::string_view text, std::size_t i, bool utf8) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (!utf8 || lead < 0xc0 || lead > 0xf7) return 1;
    const std::size_t want = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    std::size_t k = 1;
    while (k < want && i + k < text.size() &&
           (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80)
        ++k;
    return k;
}

// The column after writing `appended`, which may hold line ends of its own: for "ab\n cd" it is 3
// whatever the column was before.
std::size_t column_after(std::string_view appended, std::size_t column) {
    const std::size_t nl = appended.rfind('\n');
    return nl == npos ? column + appended.size() : appended.size() - nl - 1;
}

void drop_one_blank(std::string& out) {
    if (!out.empty() && is_blank(out.back())) out.pop_back();
}

}  // namespace

std::size_t encode_words(std::string_view text, std::string& out, std::size_t column,
                         const word_charset& charset) {
    const bool utf8 = iequals(charset.name, "utf-8") || iequals(charset.name, "utf8");
    std::string opener = "=?";
    opener += charset.name;
    opener += "?Q?";
    qp_encode_state st;
    st.q_mode = true;
    st.charset = std::string(charset.name);
    std::string piece;
    bool open = false;
    bool fold = false;  // a line end closed the last word
    std::size_t i = 0;
    while (i < text.size()) {
        // Acts only on an open word, so leading line ends vanish and a run of them folds once:
        // "a\n\nb" becomes two words with a single "\n " between. The fold itself waits for the
        // next character, so a line end closing the text leaves no empty continuation line.
        if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            i += text[i] == '\r' ? 2 : 1;
            if (open) {
                out += "?=";
                open = false;
                fold = true;
            }
            continue;
        }
        const std::size_t len = char_length(text, i, utf8);
        // Each character is encoded on its own, so that this loop, not the
        // Q encoder, decides where a word ends.  (At column 0 the encoder
        // would guard a line start, which a word's text never is.)
        piece.clear();
        st.column = 1;
        qp_encode_block(text.substr(i, len), piece, "\n", st);
        qp_encode_block({}, piece, "\n", st);
        i += len;
        if (!open) {
            // The test on `column` avoids folding a line that has only just begun, which would
            // gain no room however long the charset name is.
            if (fold || (column > 1 && column + opener.size() + piece.size() > word_limit)) {
                // The blank in "\n " takes the place of the dropped one, so unfolding gives back a
                // single blank.
                if (!fold) drop_one_blank(out);
                out += "\n ";
                column = 1;
                fold = false;
            }
            out += opener;
            column += opener.size();
            // At column 66 a UTF-8 euro sign, "=E2=82=AC", would reach 75. The word closes there
            // instead, and with the ten-character opener "=?utf-8?Q?" the next line stands at 11,
            // then 20.
            open = true;
        } else if (column + piece.size() > word_limit) {
            out += "?=\n ";
            out += opener;
            column = 1 + opener.size();
        }
        out += piece;
        column += piece.size();
    }
    if (open) {
        out += "?=";
        column += 2;
    }
    return column;
}

namespace {

// Walks a piece of an address list with its quoting: quoted strings (with
// backslash escapes), comments (nested, with escapes) and angle brackets.
class quote_walk {
public:
    // True when the next byte stands outside quotes, comments and escapes
    // (it may itself open one).
    bool at_top() const { return !quoted_ && !escaped_ && depth_ == 0; }
    bool in_angle() const { return angle_ > 0; }

    void step(char c) {
        // Tested first so that a backslash covers exactly one byte in any state: an escaped quote
        // does not end a string, nor an escaped parenthesis a comment.
        if (escaped_) {
            escaped_ = false;
        } else if (c == '\\') {
            escaped_ = true;
        } else if (quoted_) {
            quoted_ = c != '"';
        } else if (depth_ > 0) {
            depth_ += c == '(' ? 1 : c == ')' ? -1 : 0;
        } else if (c == '"') {
            quoted_ = true;
        } else if (c == '(') {
            depth_ = 1;
        } else if (c == '<') {
            ++angle_;
        } else if (c == '>' && angle_ > 0) {
            --angle_;
        }
    }

private:
    bool quoted_ = false;
    bool escaped_ = false;
    int depth_ = 0;
    int angle_ = 0;
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

void append_fold(std::string& out, std::size_t& column) {
    drop_one_blank(out);
    out += "\n ";
    column = 1;
}

// Expects an entry already trimmed and not empty. "Night desk <ops>" splits into phrase "Night
// desk " and address "<ops>"; "ops (Night desk)" has no phrase, address "ops" and rest " (Night
// desk)".
void encode_entry(std::string_view entry, std::string& out, std::size_t& column,
                  const word_charset& charset) {
    // The address part: "<...>" with the phrase before it, or else the
    // first word outside quotes and comments.
    quote_walk walk;
    std::size_t lt = npos, stop = npos;
    for (std::size_t i = 0; i < entry.size() && lt == npos; ++i) {
        if (walk.at_top()) {
            if (entry[i] == '<') lt = i;
            // Remembers the first candidate only; it is used when no "<" turns up later in the
            // entry.
            if (stop == npos && (is_space(entry[i]) || entry[i] == '(')) stop = i;
        }
        walk.step(entry[i]);
    }
    std::string_view phrase, address, rest;
    if (lt != npos) {
        const std::size_t gt = entry.find('>', lt);
        // With no ">" the address runs to the end of the entry and nothing is left as rest.
        const std::size_t addr_end = gt == npos ? entry.size() : gt + 1;
        phrase = entry.substr(0, lt);
        address = entry.substr(lt, addr_end - lt);
        rest = entry.substr(addr_end);
    } else {
        const std::size_t addr_end = stop == npos ? entry.size() : stop;
        address = entry.substr(0, addr_end);
        rest = entry.substr(addr_end);
    }
    // In a charset not based on ASCII even plain-looking bytes need words, since a reader would
    // otherwise take them for US-ASCII.
    const bool encode_all = !charset.ascii_based;

    if (!phrase.empty()) {
        if (encode_all || count_8bit(phrase) > 0) {
            // This blank is written back raw after the words, where it separates the last "?="
            // from the "<".
            if (is_space(phrase.back())) phrase.remove_suffix(1);
            column = encode_words(phrase, out, column, charset);
            out += ' ';
            ++column;
        } else {
            out += phrase;
            column = column_after(phrase, column);
        }
    }
    // At column 60 a 20-byte address would end at 80, so it moves to a new line and ends at 21. An
    // address too long for any line is written whole, because a line at column 1 is not folded
    // again.
    if (column + address.size() > 75 && column > 1) append_fold(out, column);
    out += address;
    column = column_after(address, column);

    if (trim(rest).empty()) return;
    if (!encode_all && count_8bit(rest) == 0) {
        if (column + rest.size() >= 75) {
            append_fold(out, column);
            while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
        }
        out += rest;
        column = column_after(rest, column);
        return;
    }
    std::string_view comment = trim(rest);
    // The parentheses are header syntax and must stay outside the words, so they come off here and
    // are written raw around the result.
    if (!comment.empty() && comment.front() == '(') comment.remove_prefix(1);
    if (!comment.empty() && comment.back() == ')') comment.remove_suffix(1);
    comment = trim(comment);
    if (comment.empty()) return;
    out += " (";
    // The 2 accounts for the " (" just written.
    column = encode_words(comment, out, column + 2, charset);
    out += ')';
    ++column;
}

}  // namespace

std::string encode_address_header(std::string_view value, std::size_t column,
                                  const word_charset& charset) {
    std::string out;
    bool first = true;
    auto entry_done = [&](std::string_view entry) {
        entry = trim(entry);
        // Empty entries disappear without a separator: "a,,b" comes out as "a, b".
        if (entry.empty()) return;
        if (!first) {
            if (column >= 70) {
                out += ",\n ";
                column = 1;
            } else {
                out += ", ";
                column += 2;
            }
        }
        // Cleared only by an entry that is really written, so leading commas in the value produce
        // no ", " at the front.
        first = false;
        encode_entry(entry, out, column, charset);
    };
    quote_walk walk;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Judged before the comma is stepped over. After a quote or comment that never closes, no
        // later comma splits, and the remainder forms one entry.
        if (value[i] == ',' && walk.at_top() && !walk.in_angle()) {
            entry_done(value.substr(start, i - start));
            start = i + 1;
        }
        walk.step(value[i]);
    }
    // The last entry has no comma after it.
    entry_done(value.substr(start));
    return out;
}

std::string encode_header_value(std::string_view name, std::string_view value,
                                const word_charset& charset) {
    const std::size_t column = name.size() + 2;
    // Tested before the 8-bit count, so even a plain ASCII address list is re-joined and folded.
    if (is_address_header(name)) return encode_address_header(value, column, charset);
    // With a charset not based on ASCII, plain values are encoded for text headers only; others
    // keep their syntax readable.
    if (count_8bit(value) == 0 && (charset.ascii_based || !is_text_header(name)))
        return std::string(value);
    std::string out;
    // For "Subject" the words begin at column 9, and a UTF-8 e-acute becomes "=?utf-8?Q?=C3=A9?=",
    // ending at column 27.
    encode_words(value, out, column, charset);
    return out;
}
