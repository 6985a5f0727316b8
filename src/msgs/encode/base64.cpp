/*
 * Turns bytes into Base64 characters and back, one block at a time. A non-empty block first grows
 * the caller's string to an upper bound, is written through a raw pointer, and then the string is
 * cut to what was really written. Whatever does not fill a group stays in the state record between
 * calls: up to two bytes when encoding; a phase, a pad count and a partial byte when decoding. An
 * empty block flushes the waiting bytes in one direction and judges the last group in the other.
 */
#include "msgs/encode/base64.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t line_chars = 68;

// Decoder classes above the 64 alphabet values.  All three have bit 6 set, so
// one test on four classes or'ed together tells whether a whole group is clean.
constexpr unsigned char pad = 64;
constexpr unsigned char skip = 65;
constexpr unsigned char bad = 66;

constexpr std::array<unsigned char, 256> make_classes() {
    std::array<unsigned char, 256> t{};
    // Filling with `bad` first matters: 0 is the class of "A", so a byte left at zero would decode
    // as a letter.
    for (auto& c : t) c = bad;
    for (unsigned i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = i;
    t['='] = pad;
    t[' '] = t['\t'] = t['\n'] = t['\r'] = skip;
    return t;
}
constexpr std::array<unsigned char, 256> classes = make_classes();

// The errors of a group that ends after `phase` characters and `pads` "=":
// a complete group wants none, two characters want two and three want one; a
// lone character is an error of its own.
std::int64_t group_end_errors(int phase, int pads) {
    switch (phase) {
        case 0:
            return pads;
        case 1:
            return 1 + pads;
        case 2:
            return std::abs(2 - pads);
        default:
            return std::abs(1 - pads);
    }
}

// Splits 24 bits into four 6-bit indexes and returns the next write position. Bytes 0x41 0x42 0x43
// give indexes 16, 20, 9, 3, which is "QUJD".
char* put_group(char* p, unsigned b0, unsigned b1, unsigned b2) {
    p[0] = alphabet[b0 >> 2];
    p[1] = alphabet[((b0 & 0x3) << 4) | (b1 >> 4)];
    p[2] = alphabet[((b1 & 0xf) << 2) | (b2 >> 6)];
    p[3] = alphabet[b2 & 0x3f];
    return p + 4;
}

// Leaves `column` standing, so a further stream through the same record would carry on the same
// output line; a new line needs a fresh state.
std::size_t encode_finish(std::string& out, std::string_view line_end, base64_encode_state& st) {
    if (st.held_count == 0) return 0;
    const std::size_t start = out.size();
    if (st.column >= line_chars) {
        out += line_end;
        st.column = 0;
    }
    char g[4];
    const unsigned b1 = st.held_count == 2 ? st.held[1] : 0;
    // Absent bytes go in as zero bits, then "=" replaces the characters that carry none of the
    // input: a lone 0x41 encodes as "QQAA" and becomes "QQ==".
    put_group(g, st.held[0], b1, 0);
    if (st.held_count == 1) g[2] = '=';
    g[3] = '=';
    out.append(g, 4);
    st.column += 4;
    st.held_count = 0;
    return out.size() - start;
}

}  // namespace

std::size_t base64_encode_block(std::string_view in, std::string& out, std::string_view line_end,
                                base64_encode_state& st) {
    if (in.empty()) return encode_finish(out, line_end, st);

    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    const std::size_t groups = (st.held_count + n) / 3;
    const std::size_t start = out.size();
    // Room for the worst case. A line takes 17 groups, and the extra line end covers a start on a
    // full line: 18 groups from column 68 need breaks before the first and the eighteenth, and 18
    // / 17 + 1 is 2.
    out.resize(start + groups * 4 + (groups / (line_chars / 4) + 1) * line_end.size());
    char* const base = out.data();
    char* p = base + start;
    std::size_t i = 0;

    auto break_line = [&] {
        if (st.column >= line_chars) {
            std::memcpy(p, line_end.data(), line_end.size());
            p += line_end.size();
            st.column = 0;
        }
    };

    if (st.held_count > 0) {
        unsigned char b[3] = {st.held[0], st.held[1], 0};
        int k = st.held_count;
        while (k < 3 && i < n) b[k++] = s[i++];
        // Still short of a group means the whole block has been used up; the string must shrink
        // back, since it was already grown.
        if (k < 3) {
            st.held[0] = b[0];
            st.held[1] = b[1];
            st.held_count = k;
            out.resize(start);
            return 0;
        }
        break_line();
        p = put_group(p, b[0], b[1], b[2]);
        st.column += 4;
        // Must be cleared before the tail loop below, which uses it as the index into `held`.
        st.held_count = 0;
    }

    while (n - i >= 3) {
        break_line();
        // The column moves only in fours, so it meets 68 exactly and a run after break_line() is
        // at least one group; a column off that step could give a run of 0 and loop forever.
        std::size_t run = std::min((line_chars - st.column) / 4, (n - i) / 3);
        st.column += run * 4;
        for (; run > 0; --run, i += 3) p = put_group(p, s[i], s[i + 1], s[i + 2]);
    }
    while (i < n) st.held[st.held_count++] = s[i++];

    out.resize(static_cast<std::size_t>(p - base));
    return out.size() - start;
}

std::int64_t base64_decode_block(std::string_view in, std::string& out, base64_decode_state& st) {
    std::int64_t errors = 0;
    if (in.empty()) {
        errors = group_end_errors(st.phase, st.pending_pads);
        st.phase = 0;
        st.pending_pads = 0;
        st.partial = 0;
        st.total_errors += errors;
        return errors;
    }

    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    const std::size_t start = out.size();
    // Enough for a block that starts inside a group: three characters arriving at phase 1 complete
    // three bytes, and 3 / 4 * 3 + 3 is 3.
    out.resize(start + n / 4 * 3 + 3);
    auto* const base = reinterpret_cast<unsigned char*>(out.data());
    unsigned char* p = base + start;
    int phase = st.phase;
    int pads = st.pending_pads;
    unsigned partial = st.partial;

    std::size_t i = 0;
    while (i < n) {
        // Clean groups on a group boundary go four characters at a time; the
        // character loop below takes over at anything else.
        if (phase == 0 && pads == 0) {
            while (n - i >= 4) {
                const unsigned a = classes[s[i]], b = classes[s[i + 1]], c = classes[s[i + 2]],
                               d = classes[s[i + 3]];
                if ((a | b | c | d) & 0xc0) break;
                p[0] = static_cast<unsigned char>((a << 2) | (b >> 4));
                p[1] = static_cast<unsigned char>((b << 4) | (c >> 2));
                p[2] = static_cast<unsigned char>((c << 6) | d);
                p += 3;
                i += 4;
            }
            // The fast loop may have used the last character; going on would read past the block.
            if (i == n) break;
        }
        const unsigned v = classes[s[i++]];
        if (v < 64) {
            if (pads > 0) {
                // Padding ended the group before it; this character starts
                // a new one, as where two encoded texts were joined.
                errors += group_end_errors(phase, pads) + 1;
                pads = 0;
                phase = 0;
            }
            switch (phase) {
                case 0:
                    partial = v << 2;
                    phase = 1;
                    break;
                case 1:
                    *p++ = static_cast<unsigned char>(partial | (v >> 4));
                    partial = (v & 0xf) << 4;
                    phase = 2;
                    break;
                case 2:
                    *p++ = static_cast<unsigned char>(partial | (v >> 2));
                    partial = (v & 0x3) << 6;
                    phase = 3;
                    break;
                default:
                    *p++ = static_cast<unsigned char>(partial | v);
                    phase = 0;
                    break;
            }
        } else if (v == pad) {
            // Only counted here: whether the padding fits is known once another alphabet character
            // or the end of the stream arrives, perhaps in a later block.
            ++pads;
        } else if (v == bad) {
            ++errors;
        }
    }

    out.resize(static_cast<std::size_t>(p - base));
    st.phase = phase;
    st.pending_pads = pads;
    st.partial = static_cast<unsigned char>(partial);
    st.total_errors += errors;
    return errors;
}
