#include "msgs/encode/quoted_printable.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";
constexpr std::size_t plain_limit = 76;
constexpr std::size_t q_limit = 74;
// A space is moved to the next line together with the word after it only
// when that word is shorter than this; a longer word is split by the limit.
constexpr std::size_t short_word = 20;

// Bytes escaped wherever they stand: in body text "=", controls, DEL and
// 8-bit bytes; in Q words also the specials of RFC 1522 and "_".  (Tab, CR,
// LF and space have rules of their own.)
struct escape_table {
    bool plain[256] = {};
    bool q[256] = {};
    bool run_stop[256] = {};  // body text: every byte but the ordinary ones and space
};

constexpr escape_table make_escape_table() {
    escape_table t;
    for (unsigned c = 0; c < 256; ++c) {
        t.plain[c] = t.q[c] = c == '=' || c < 33 || c > 126;
    }
    for (const char* p = "()<>@,;:\"/?\\.[]=_"; *p; ++p) t.q[static_cast<unsigned char>(*p)] = true;
    for (unsigned c = 0; c < 256; ++c) t.run_stop[c] = t.plain[c] && c != ' ';
    return t;
}
constexpr escape_table escapes = make_escape_table();

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

class encoder {
public:
    encoder(std::string& out, std::string_view line_end, qp_encode_state& st)
        : out_(out), line_end_(line_end), crlf_out_(line_end == "\r\n"), st_(st) {}

    // Encodes s[0, n) and returns how many bytes it took.  Unless `at_end`,
    // it stops before the first byte whose encoding depends on bytes past n;
    // what it leaves is never more than a space and the short word after it.
    std::size_t run(const unsigned char* s, std::size_t n, bool at_end);

private:
    std::size_t plain_run(const unsigned char* s, std::size_t i, std::size_t n);

    // Output collects in a small buffer: appending to the string byte by
    // byte costs more than the encoding itself.
    void put(char c) {
        if (len_ == sizeof buf_) flush();
        buf_[len_++] = c;
    }
    void put(std::string_view text) {
        if (text.size() > sizeof buf_ - len_) {
            flush();
            if (text.size() > sizeof buf_) {
                out_ += text;
                return;
            }
        }
        std::memcpy(buf_ + len_, text.data(), text.size());
        len_ += text.size();
    }
    void put_escape(unsigned char c) {
        const char e[3] = {'=', hex_digits[c >> 4], hex_digits[c & 0xf]};
        put(std::string_view(e, 3));
    }
    void flush() {
        out_.append(buf_, len_);
        len_ = 0;
    }

    void soft_break() {
        put('=');
        put(line_end_);
        st_.column = 0;
    }
    void reopen_word() {
        put("?=");
        put(line_end_);
        put(" =?");
        put(st_.charset);
        put("?Q?");
        st_.column = st_.charset.size() + 6;
    }
    void new_line() {
        if (st_.q_mode) {
            reopen_word();
        } else {
            put(line_end_);
            st_.column = 0;
        }
    }

    std::string& out_;
    std::string_view line_end_;
    // A CR LF of the text is copied as its CR and a line end; when the line
    // end written is CR LF itself, it carries the CR already.
    bool crlf_out_;
    qp_encode_state& st_;
    char buf_[4096];
    std::size_t len_ = 0;
};

// Body text whose encoding needs no look past the next two bytes goes over
// in one tight loop, from s[i] on: ordinary characters while the line has
// room for them and a soft break, spaces far enough from the limit that no
// short word after them can have to move and not before a line end, escapes
// that fit, line feeds and the CR of a CR LF.  Returns where the general
// rules must take over.
std::size_t encoder::plain_run(const unsigned char* s, std::size_t i, std::size_t n) {
    // The last column at which a space cannot have to move with its word.
    constexpr std::size_t space_limit = plain_limit - 1 - short_word;
    std::size_t col = st_.column;
    const std::size_t room = plain_limit + line_end_.size();
    while (i < n && col < plain_limit - 1) {
        if (sizeof buf_ - len_ < room) flush();
        char* const p = buf_ + len_;
        const unsigned char c = s[i];
        if ((!escapes.plain[c] || c == ' ') && (col > 0 || (c != 'F' && c != '.'))) {
            // Up to the next byte that has rules of its own (a space has
            // them only near the limit or before a line end), as far as the
            // line has room.  One byte is looked at beyond the run, so the
            // last byte of the input is left to the rules.
            const std::size_t most = std::min(plain_limit - 1 - col, n - 1 - i);
            const std::size_t with_spaces =
                col <= space_limit ? std::min(most, space_limit + 1 - col) : 0;
            const unsigned char* const from = s + i;
            std::size_t k = 0;
            for (unsigned char b; k < with_spaces && !escapes.run_stop[b = from[k]]; ++k) {
                p[k] = static_cast<char>(b);
            }
            if (k == with_spaces) {
                for (unsigned char b; k < most && !escapes.plain[b = from[k]]; ++k) {
                    p[k] = static_cast<char>(b);
                }
            }
            if (k > 0 && from[k - 1] == ' ' && (from[k] == '\n' || from[k] == '\r')) --k;
            if (k > 0) {
                len_ += k;
                col += k;
                i += k;
                continue;
            }
        }
        if (c == '\n') {
            std::memcpy(p, line_end_.data(), line_end_.size());
            len_ += line_end_.size();
            col = 0;
            ++i;
        } else if (c == '\r' && i + 1 < n && s[i + 1] == '\n') {
            if (!crlf_out_) {
                *p = '\r';
                ++len_;
            }
            ++i;
        } else if (escapes.plain[c] && c != ' ' && c != '\t' && c != '\r' &&
                   col + 3 <= plain_limit - 1) {
            p[0] = '=';
            p[1] = hex_digits[c >> 4];
            p[2] = hex_digits[c & 0xf];
            len_ += 3;
            col += 3;
            ++i;
        } else {
            break;
        }
    }
    st_.column = col;
    return i;
}

std::size_t encoder::run(const unsigned char* s, std::size_t n, bool at_end) {
    const bool q = st_.q_mode;
    std::size_t i = 0;
    for (; i < n; ++i) {
        if (!q) {
            i = plain_run(s, i, n);
            if (i == n) break;
        }
        const unsigned char c = s[i];
        if (c == '\n') {
            new_line();
            continue;
        }
        // How a byte is written depends on the byte after it, and on the
        // one after that when the next is a CR (which may begin a CR LF) --
        // a bare CR included, whose escape may take the last column only
        // before a line end.
        if (!at_end && (i + 1 == n || (s[i + 1] == '\r' && i + 2 == n))) break;
        const bool last = i + 1 == n;
        if (c == '\r' && !q && !last && s[i + 1] == '\n') {
            // The CR of a CR LF line end goes over as it stands.
            if (!crlf_out_) put('\r');
            continue;
        }
        const bool before_line_end =
            last || s[i + 1] == '\n' || (s[i + 1] == '\r' && i + 2 < n && s[i + 2] == '\n');

        bool escape;
        if (c == ' ' || c == '\t') {
            escape = q ? c == '\t' : before_line_end;
            if (!escape) {
                const std::size_t stop = std::min(n, i + 1 + short_word);
                std::size_t j = i + 1;
                bool plain_word = !q;
                while (j < stop && s[j] != ' ' && s[j] != '\n' && s[j] != '\r') {
                    plain_word = plain_word && !escapes.plain[s[j]];
                    ++j;
                }
                const std::size_t word = j - (i + 1);
                if (j == n && word < short_word && !at_end) break;
                const bool word_ends_line = j == n || s[j] != ' ';
                const std::size_t limit =
                    q ? q_limit : (word_ends_line ? plain_limit : plain_limit - 1);
                if (word < short_word && st_.column + 1 + word > limit) {
                    q ? reopen_word() : soft_break();
                } else if (plain_word && j < n && st_.column + 1 + word <= plain_limit - 1) {
                    // The space and a word that needs nothing escaped fit on
                    // the line as they stand.
                    put(std::string_view(reinterpret_cast<const char*>(s + i), 1 + word));
                    st_.column += 1 + word;
                    i = j - 1;
                    continue;
                }
            }
        } else {
            escape =
                (q ? escapes.q : escapes.plain)[c] || (st_.column == 0 && (c == 'F' || c == '.'));
        }

        // A soft break needs its "=" on the line it ends, so a line that goes
        // on may hold only 75 characters of text; one that ends here may hold
        // 76.
        const std::size_t width = escape ? 3 : 1;
        if (q) {
            if (st_.column + width > q_limit) reopen_word();
        } else if (st_.column + width > (before_line_end ? plain_limit : plain_limit - 1)) {
            soft_break();
            if (c == 'F' || c == '.') escape = true;
        }

        if (escape) {
            put_escape(c);
            st_.column += 3;
        } else {
            put((q && c == ' ') ? '_' : static_cast<char>(c));
            st_.column += 1;
        }
    }
    flush();
    return i;
}

}  // namespace

std::size_t qp_encode_block(std::string_view in, std::string& out, std::string_view line_end,
                            qp_encode_state& st) {
    const std::size_t start = out.size();
    encoder enc(out, line_end, st);
    auto run = [&](std::string_view text, bool at_end) {
        const auto used =
            enc.run(reinterpret_cast<const unsigned char*>(text.data()), text.size(), at_end);
        assert(text.size() - used <= short_word + 1);
        return used;
    };

    if (in.empty()) {
        const std::string rest = std::move(st.pending);
        st.pending.clear();
        run(rest, true);
    } else if (st.pending.empty()) {
        const std::size_t used = run(in, false);
        st.pending.assign(in.substr(used));
    } else {
        std::string text = std::move(st.pending);
        text.append(in);
        const std::size_t used = run(text, false);
        st.pending.assign(text, used);
    }
    return out.size() - start;
}

namespace {

using qp_phase = qp_decode_state::phase_t;

bool blank(unsigned char c) {
    return c == ' ' || c == '\t';
}

// An "=" that began no escape and no soft break stays in the text as it
// stands, with the bytes held after it; one error.
std::int64_t keep_literally(std::string& out, qp_decode_state& st) {
    out += '=';
    out += st.held;
    st.held.clear();
    st.phase = qp_phase::text;
    return 1;
}

}  // namespace

std::int64_t qp_decode_block(std::string_view in, std::string& out, qp_decode_state& st) {
    if (in.empty()) {
        std::int64_t errors = 0;
        if (st.phase == qp_phase::after_cr) {
            st.phase = qp_phase::text;  // a soft break with a CR-only line end
        } else if (st.phase != qp_phase::text) {
            errors = keep_literally(out, st);
        }
        return errors;
    }

    std::int64_t errors = 0;
    const bool q_words = st.mode == qp_mode::q_words;
    out.reserve(out.size() + in.size());
    std::size_t i = 0;
    const std::size_t n = in.size();
    while (i < n) {
        if (st.phase == qp_phase::text) {
            if (!q_words) {
                // Plain text goes over in runs up to the next "=".
                const void* eq = std::memchr(in.data() + i, '=', n - i);
                const std::size_t stop =
                    eq ? static_cast<std::size_t>(static_cast<const char*>(eq) - in.data()) : n;
                out.append(in.data() + i, stop - i);
                i = stop;
                if (i == n) break;
            }
            const char c = in[i++];
            if (c == '=') {
                st.phase = qp_phase::after_equals;
            } else {
                out += (q_words && c == '_') ? ' ' : c;
            }
            continue;
        }
        // Inside an escape or a soft break.  A byte that does not go on with
        // it is left in the input, to be read again as text.
        const auto c = static_cast<unsigned char>(in[i]);
        switch (st.phase) {
            case qp_phase::after_equals:
                if (hex_value(c) >= 0) {
                    st.held.assign(1, static_cast<char>(c));
                    st.phase = qp_phase::after_digit;
                } else if (c == '\n') {
                    st.phase = qp_phase::text;
                } else if (c == '\r') {
                    st.phase = qp_phase::after_cr;
                } else if (blank(c)) {
                    st.held.assign(1, static_cast<char>(c));
                    st.phase = qp_phase::after_blanks;
                } else {
                    errors += keep_literally(out, st);
                    continue;
                }
                break;
            case qp_phase::after_digit: {
                const int lo = hex_value(c);
                if (lo < 0) {
                    errors += keep_literally(out, st);
                    continue;
                }
                const int byte = hex_value(static_cast<unsigned char>(st.held[0])) * 16 + lo;
                if (byte == 0 && st.mode != qp_mode::plain) ++errors;
                out += static_cast<char>(byte);
                st.held.clear();
                st.phase = qp_phase::text;
                break;
            }
            case qp_phase::after_blanks:
                // Blanks between the "=" and the line end are transport
                // padding: the break is soft all the same.
                if (blank(c)) {
                    st.held += static_cast<char>(c);
                } else if (c == '\n') {
                    st.held.clear();
                    st.phase = qp_phase::text;
                } else if (c == '\r') {
                    st.held.clear();
                    st.phase = qp_phase::after_cr;
                } else {
                    errors += keep_literally(out, st);
                    continue;
                }
                break;
            default:  // after_cr: a soft break; an LF after the CR belongs to it
                st.phase = qp_phase::text;
                if (c != '\n') continue;
                break;
        }
        ++i;
    }
    return errors;
}

std::int64_t qp_decode_string(std::string_view text, std::string& out) {
    qp_decode_state st;
    st.mode = qp_mode::strict;
    std::string decoded;
    std::int64_t errors = 0;
    if (!text.empty()) errors = qp_decode_block(text, decoded, st);
    errors += qp_decode_block({}, decoded, st);
    out = std::move(decoded);
    return errors;
}
