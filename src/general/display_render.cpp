/*
 * Turns arbitrary bytes into text that can be shown, and measures such text in screen columns.
 * Rendering copies plain runs, makes each line end a single newline, and spells out control
 * characters and bidirectional controls, while malformed UTF-8 becomes a replacement character or
 * a hex escape. Measuring and cutting share one walk over the characters, so both count widths
 * alike. Rendering and that walk rely on the same decoder to step past non-ASCII bytes. The
 * renderer object carries one bit of state from call to call: whether the last chunk ended in a
 * carriage return.
 */
#include "general/display_render.h"

#include <locale.h>
#include <wchar.h>

namespace {

constexpr std::string_view replacement = "\xef\xbf\xbd";  // U+FFFD

bool continuation(unsigned char c, unsigned char low = 0x80, unsigned char high = 0xbf) {
    return c >= low && c <= high;
}

bool is_c1(char32_t code) {
    return code >= 0x80 && code <= 0x9f;
}

// The embeddings, overrides and isolates of the bidirectional algorithm:
// they reorder what follows them on the line, so text could show other
// than it is (a file name read backwards, a command hidden in a quote).
bool is_bidi_control(char32_t code) {
    return (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069);
}

void append_code(std::string& out, char32_t code) {
    constexpr char digits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(code >> shift) & 0xf];
}

void append_hex(std::string& out, unsigned value) {
    constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[(value >> 4) & 0xf];
    out += digits[value & 0xf];
}

// Bytes that go out as they are, in runs.
bool plain(unsigned char c) {
    return (c >= 0x20 && c < 0x7f) || c == '\t' || c == '\n';
}

// The thread's locale switched to a UTF-8 one while the object lives, so
// that wcwidth knows the widths of all characters whatever the user's
// locale is.  Without a UTF-8 locale the switch does nothing.
class Utf8Locale {
public:
    Utf8Locale() {
        // Built once and kept for the life of the process, so later objects only pay for the
        // switch.
        static const locale_t utf8 = [] {
            for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
                if (locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr)))
                    return l;
            return static_cast<locale_t>(nullptr);
        }();
        // uselocale returns the previous locale, never null on success, so old_ also records that
        // the switch took place.
        if (utf8) old_ = uselocale(utf8);
    }
    ~Utf8Locale() {
        if (old_) uselocale(old_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;
    [[nodiscard]] bool active() const { return old_ != nullptr; }

private:
    locale_t old_ = nullptr;
};

int width_in(const Utf8Locale& locale, char32_t code) {
    if (code < 0x80) return code >= 0x20 && code < 0x7f ? 1 : 0;
    if (is_c1(code) || is_bidi_control(code)) return 0;
    if (!locale.active()) return 1;
    const int w = wcwidth(static_cast<wchar_t>(code));
    // wcwidth gives -1 for a character it holds unprintable; that counts as one column, so the
    // total never shrinks.
    return w < 0 ? 1 : w;
}

// Walks rendered text a character at a time, with its width.
template <typename Each>
void each_width(std::string_view text, Each&& each) {
    const Utf8Locale locale;
    size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            // A tab counts as one column here, though width_in, and so display_char_width, gives
            // it 0.
            const int w = c == '\t' ? 1 : width_in(locale, c);
            if (!each(pos, size_t{1}, w)) return;
            ++pos;
            continue;
        }
        const Utf8Char u = utf8_char_at(text, pos);
        const int w = u.valid ? width_in(locale, u.code) : 1;
        if (!each(pos, u.length, w)) return;
        pos += u.length;
    }
}

}  // namespace

// Needs pos < text.size(), as the first byte is read unchecked.
Utf8Char utf8_char_at(std::string_view text, size_t pos) {
    Utf8Char u;
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char c = at(0);
    if (c < 0x80) return {c, 1, true, false};
    size_t need;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (c >= 0xc2 && c <= 0xdf) {
        need = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        need = 3;
        // The narrowed second byte rejects overlong forms (after e0, f0), surrogates (after ed)
        // and codes above U+10FFFF (after f4).
        if (c == 0xe0) low = 0xa0;
        if (c == 0xed) high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        need = 4;
        if (c == 0xf0) low = 0x90;
        if (c == 0xf4) high = 0x8f;
    } else {
        return u;  // a continuation byte, or one that never starts a character
    }
    // Keeps the lead byte's payload bits: for e2 82 ac, need is 3, the mask 0x0f leaves 2, and the
    // loop makes 0x82, then 0x20ac.
    char32_t code = c & (0xff >> (need + 1));
    size_t n = 1;
    for (; n < need; ++n) {
        if (pos + n >= text.size()) {
            u.length = n;
            u.truncated = true;
            return u;
        }
        const unsigned char b = at(n);
        if (!(n == 1 ? continuation(b, low, high) : continuation(b))) {
            // The offending byte is left out of the length, so decoding resumes at it: in e2 82 41
            // the "A" survives.
            u.length = n;
            return u;
        }
        code = (code << 6) | (b & 0x3f);
    }
    return {code, need, true, false};
}

std::string DisplayRenderer::render(std::string_view text) {
    std::string out;
    if (text.empty()) return out;
    out.reserve(text.size());
    size_t pos = 0;
    // The newline for this pair went out with the previous chunk's "\r". An empty chunk returns
    // earlier and leaves the flag standing.
    if (after_cr_ && text.front() == '\n') pos = 1;
    after_cr_ = false;
    while (pos < text.size()) {
        size_t run = pos;
        while (run < text.size() && plain(static_cast<unsigned char>(text[run]))) ++run;
        out.append(text, pos, run - pos);
        pos = run;
        if (pos >= text.size()) break;
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c == '\r') {
            out += '\n';
            ++pos;
            if (pos == text.size())
                after_cr_ = true;
            else if (text[pos] == '\n')
                ++pos;
            continue;
        }
        if (c < 0x20 || c == 0x7f) {
            out += '^';
            // Flipping bit 6 gives caret notation: 0x1b becomes "^[" and 0x7f becomes "^?".
            out += static_cast<char>(c ^ 0x40);
            ++pos;
            continue;
        }
        const Utf8Char u = utf8_char_at(text, pos);
        if (u.valid && is_c1(u.code))
            append_hex(out, static_cast<unsigned>(u.code));
        else if (u.valid && is_bidi_control(u.code))
            append_code(out, u.code);
        else if (u.valid)
            out.append(text, pos, u.length);
        else if (u.length == 1 && is_c1(c))
            append_hex(out, c);
        else
            out += replacement;
        pos += u.length;
    }
    return out;
}

std::string display_render(std::string_view text) {
    return DisplayRenderer().render(text);
}

int display_char_width(char32_t code) {
    const Utf8Locale locale;
    return width_in(locale, code);
}

size_t display_width(std::string_view rendered) {
    size_t columns = 0;
    each_width(rendered, [&](size_t, size_t, int w) {
        columns += static_cast<size_t>(w);
        return true;
    });
    return columns;
}

size_t display_cut(std::string_view rendered, size_t columns) {
    size_t used = 0;
    size_t end = 0;
    each_width(rendered, [&](size_t pos, size_t length, int w) {
        // A wide character that would straddle the limit is left out whole: with 3 columns, two
        // double-width characters are cut after the first. Zero-width characters still fit once
        // the columns are full, so combining marks stay with their base.
        if (used + static_cast<size_t>(w) > columns) return false;
        used += static_cast<size_t>(w);
        end = pos + length;
        return true;
    });
    return end;
}
