#include "msgs/encode/uucode.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr int line_bytes_max = 45;
constexpr std::size_t name_max = 99;
// The longest start of a line the search keeps: enough for "begin", a mode
// and a name of the length that is kept.
constexpr std::size_t search_keep = 256;
// The longest start of a data line kept across blocks: a length character
// and the 84 characters of the longest line the length can announce.
constexpr std::size_t line_keep = 96;

char enc(unsigned v) {
    v &= 0x3f;
    return v == 0 ? '`' : static_cast<char>(v + 32);
}

unsigned dec(char c) {
    return (static_cast<unsigned char>(c) - 32u) & 0x3f;
}

bool line_end_char(char c) {
    return c == '\n' || c == '\r';
}

// The name written on the "begin" line: the base name (trailing "/" left
// out), control bytes made "_" so the line stays one line, blanks at either
// end dropped since a decoder drops them; a name that names no file gets a
// fixed one, so every "begin" line can be read back.
std::string begin_name(std::string_view name) {
    while (!name.empty() && name.back() == '/') name.remove_suffix(1);
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::string written(name);
    for (char& c : written) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = '_';
    }
    if (written.empty() || written == "." || written == "..") written = uu_fallback_name;
    return written;
}

void write_begin(std::string& out, std::string_view line_end, const uu_encode_state& st) {
    char mode[12];
    const auto r = std::to_chars(mode, mode + sizeof mode, st.mode & 0777u, 8);
    out += "begin ";
    out.append(mode, r.ptr);
    out += ' ';
    out += begin_name(st.name);
    out += line_end;
}

void write_line(std::string& out, std::string_view line_end, uu_encode_state& st) {
    out += enc(static_cast<unsigned>(st.line_bytes));
    out.append(st.line, static_cast<std::size_t>(st.line_chars));
    out += line_end;
    st.line_chars = 0;
    st.line_bytes = 0;
}

void add_group(const unsigned char* b, int bytes, uu_encode_state& st) {
    uu_encode_group(b, st.line + st.line_chars);
    st.line_chars += 4;
    st.line_bytes += bytes;
}

// Reads a "begin %o %s" line into the state; false when it is not one.
bool read_begin(std::string_view line, uu_decode_state& st) {
    constexpr std::string_view word = "begin ";
    if (!line.starts_with(word)) return false;
    line.remove_prefix(word.size());
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    unsigned mode = 0;
    const auto r = std::from_chars(line.data(), line.data() + line.size(), mode, 8);
    if (r.ec != std::errc()) return false;
    line.remove_prefix(static_cast<std::size_t>(r.ptr - line.data()));
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    if (line.empty()) return false;
    st.mode = mode;
    st.name.assign(line.substr(0, std::min(line.size(), name_max)));
    return true;
}

// A byte of the uuencode range: space to "`".
bool in_range(char c) {
    return static_cast<unsigned char>(c) - 32u <= 64u;
}

// Decodes one group of a data line, of which `take` bytes are wanted and
// `held` are carried by its characters, to `p`; returns its errors.  The
// encoder pads a line's last group with zero bytes, so a byte the group
// carries beyond those wanted that is not zero means the length character
// announced too few: counted, since the line's length alone cannot show it.
std::int64_t data_group(const char* group, int take, int held, unsigned char*& p) {
    unsigned char all[3];
    (void)uu_decode_group(group, all, 3);
    std::memcpy(p, all, static_cast<std::size_t>(take));
    p += take;
    std::int64_t errors = 0;
    for (int k = take; k < held; ++k) errors += all[k] != 0 ? 1 : 0;
    return errors;
}

// Decodes a data line (its length character first; `length` is the line's
// whole length, which may be more than `line` keeps) to `p` and returns its
// errors: a length character or a data character outside the range, a line
// longer than its length character says, each announced byte the line is
// too short to carry, and each byte its last group carries beyond the
// announced ones that is not padding.  What the characters carry up to the
// announced count is kept all the same.
std::int64_t data_line(std::string_view line, std::size_t length, unsigned char*& p) {
    std::int64_t errors = in_range(line[0]) ? 0 : 1;
    const int bytes = static_cast<int>(dec(line[0]));
    const std::string_view data = line.substr(1);
    const std::size_t wanted = static_cast<std::size_t>(bytes + 2) / 3 * 4;
    const std::size_t have = std::min(data.size(), wanted);
    if (length - 1 > wanted) ++errors;
    for (std::size_t k = 0; k < have; ++k) errors += in_range(data[k]) ? 0 : 1;

    int left = bytes;
    std::size_t k = 0;
    for (; k + 4 <= have; k += 4) {
        const int take = std::min(left, 3);
        errors += data_group(data.data() + k, take, 3, p);
        left -= take;
    }
    if (k < have) {
        // A last group cut short gives the whole bytes its characters hold.
        char group[4] = {' ', ' ', ' ', ' '};
        const std::size_t part = have - k;
        std::memcpy(group, data.data() + k, part);
        const int held = static_cast<int>(part * 6 / 8);
        const int take = std::min(left, held);
        errors += data_group(group, take, held, p);
        left -= take;
    }
    return errors + left;
}

// Takes one line of the text (without its line end; `length` as above;
// `ended` when its line end was seen) and returns its errors.
std::int64_t take_line(std::string_view line, std::size_t length, bool ended, unsigned char*& p,
                       uu_decode_state& st) {
    using step = uu_decode_state::step;
    switch (st.at) {
        case step::search:
            if (ended && read_begin(line, st)) {
                st.begun = true;
                st.at = step::data;
            }
            return 0;
        case step::data:
            if (length == 0) return 0;
            if (line == "end" && length == 3) break;
            if (dec(line[0]) == 0) {
                // The line of length 0 ends the data; "end" follows it.
                st.data_finished = true;
                st.at = step::end_line;
                return in_range(line[0]) && length == 1 ? 0 : 1;
            }
            return data_line(line, length, p);
        case step::end_line:
            if (length == 0) return 0;
            if (line == "end" && length == 3) break;
            st.at = step::junk;
            return static_cast<std::int64_t>(length) + (ended ? 1 : 0);
        default:
            return 0;
    }
    st.end_seen = true;
    st.at = step::done;
    return 0;
}

}  // namespace

char* uu_encode_group(const unsigned char* in, char* out) {
    out[0] = enc(in[0] >> 2);
    out[1] = enc(((in[0] & 0x3u) << 4) | (in[1] >> 4));
    out[2] = enc(((in[1] & 0xfu) << 2) | (in[2] >> 6));
    out[3] = enc(in[2]);
    return out + 4;
}

std::size_t uu_decode_group(const char* in, unsigned char* out, int count) {
    count = std::clamp(count, 0, 3);
    const unsigned v0 = dec(in[0]), v1 = dec(in[1]), v2 = dec(in[2]), v3 = dec(in[3]);
    const unsigned char b[3] = {static_cast<unsigned char>((v0 << 2) | (v1 >> 4)),
                                static_cast<unsigned char>((v1 << 4) | (v2 >> 2)),
                                static_cast<unsigned char>((v2 << 6) | v3)};
    std::memcpy(out, b, static_cast<std::size_t>(count));
    return static_cast<std::size_t>(count);
}

std::size_t uu_encode_block(std::string_view in, std::string& out, std::string_view line_end,
                            uu_encode_state& st) {
    const std::size_t start = out.size();
    if (st.total == 0) write_begin(out, line_end, st);

    if (in.empty()) {
        if (st.held_count > 0) {
            unsigned char b[3] = {};
            std::memcpy(b, st.held, static_cast<std::size_t>(st.held_count));
            add_group(b, st.held_count, st);
            st.held_count = 0;
        }
        if (st.line_bytes > 0) write_line(out, line_end, st);
        out += '`';
        out += line_end;
        out += "end";
        out += line_end;
        const std::size_t written = out.size() - start;
        st.total = 0;  // the next block starts a new stream
        return written;
    }

    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    out.reserve(out.size() + (n / line_bytes_max + 1) * (61 + line_end.size()) + n / 3 * 4);
    std::size_t i = 0;
    if (st.held_count > 0) {
        while (st.held_count < 3 && i < n) st.held[st.held_count++] = s[i++];
        if (st.held_count < 3) {
            st.total += out.size() - start;
            return out.size() - start;
        }
        add_group(st.held, 3, st);
        st.held_count = 0;
        if (st.line_bytes == line_bytes_max) write_line(out, line_end, st);
    }
    while (n - i >= 3) {
        add_group(s + i, 3, st);
        i += 3;
        if (st.line_bytes == line_bytes_max) write_line(out, line_end, st);
    }
    while (i < n) st.held[st.held_count++] = s[i++];

    st.total += out.size() - start;
    return out.size() - start;
}

std::int64_t uudecode_line(std::string_view in, std::string& out, uu_decode_state& st) {
    using step = uu_decode_state::step;
    const std::size_t start = out.size();
    // A line gives at most one byte per character, and a line is decoded
    // only once it is whole, from this block and what the last one left.
    out.resize(start + in.size() + st.line.size());
    auto* const base = reinterpret_cast<unsigned char*>(out.data());
    unsigned char* p = base + start;
    std::int64_t errors = 0;

    if (in.empty()) {
        if (st.line_length > 0) errors += take_line(st.line, st.line_length, false, p, st);
        st.line.clear();
        st.line_length = 0;
        out.resize(static_cast<std::size_t>(p - base));
        if (!st.begun) return -1;
        if (!st.end_seen) ++errors;
        st.total_errors += errors;
        return st.total_errors;
    }

    const char* s = in.data();
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n && st.at != step::done) {
        if (st.at == step::junk) {
            errors += static_cast<std::int64_t>(n - i);
            break;
        }
        std::size_t j = i;
        while (j < n && !line_end_char(s[j])) ++j;
        const std::string_view piece(s + i, j - i);
        const std::size_t keep = st.at == step::search ? search_keep : line_keep;
        if (j == n) {
            // The line goes on in the next block.
            st.line.append(piece.substr(0, keep - std::min(keep, st.line.size())));
            st.line_length += piece.size();
            break;
        }
        if (st.line_length == 0) {
            // Judged on what would be kept of it, however the text was cut.
            errors += take_line(piece.substr(0, keep), piece.size(), true, p, st);
        } else {
            st.line.append(piece.substr(0, keep - std::min(keep, st.line.size())));
            errors += take_line(st.line, st.line_length + piece.size(), true, p, st);
            st.line.clear();
            st.line_length = 0;
        }
        i = j + 1;
    }

    out.resize(static_cast<std::size_t>(p - base));
    st.total_errors += errors;
    return errors;
}
