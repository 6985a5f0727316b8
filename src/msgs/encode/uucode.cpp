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

void write_begin(std::string& out, std::string_view line_end, const uu_encode_state& st) {
    char mode[12];
    const auto r = std::to_chars(mode, mode + sizeof mode, st.mode & 0777u, 8);
    std::string_view name = st.name;
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    out += "begin ";
    out.append(mode, r.ptr);
    out += ' ';
    out += name;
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
    std::size_t len = 0;
    while (len < line.size() && !blank(line[len])) ++len;
    if (len == 0) return false;
    st.mode = mode;
    st.name.assign(line.substr(0, std::min(len, name_max)));
    return true;
}

// Ends a data line that stopped before its announced bytes: the characters
// there are still decoded as far as they carry whole bytes, and every byte
// missing is an error.
std::int64_t cut_line(unsigned char*& p, uu_decode_state& st) {
    if (st.group_count > 0) {
        for (int k = st.group_count; k < 4; ++k) st.group[k] = ' ';
        const int carried = std::min(st.expected, st.group_count * 6 / 8);
        p += uu_decode_group(st.group, p, carried);
        st.expected -= carried;
        st.group_count = 0;
    }
    const std::int64_t missing = st.expected;
    st.expected = 0;
    return missing;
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
    // Each character gives at most one byte, except one that completes a group
    // held from the last block.
    out.resize(start + in.size() + 3);
    auto* const base = reinterpret_cast<unsigned char*>(out.data());
    unsigned char* p = base + start;
    std::int64_t errors = 0;

    if (in.empty()) {
        if (st.at == step::data) errors += cut_line(p, st);
        if (st.at == step::end_line && st.end_matched == 3) {
            st.end_seen = true;
            st.at = step::done;
        }
        out.resize(static_cast<std::size_t>(p - base));
        if (!st.begun) return -1;
        if (!st.end_seen) ++errors;
        st.total_errors += errors;
        return st.total_errors;
    }

    const char* s = in.data();
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[i];
        switch (st.at) {
            case step::search:
                if (c == '\n') {
                    if (read_begin(st.line, st)) {
                        st.begun = true;
                        st.at = step::line_start;
                    }
                    st.line.clear();
                } else if (st.line.size() < search_keep) {
                    st.line += c;
                }
                break;
            case step::line_start: {
                if (line_end_char(c)) break;
                const int len = static_cast<int>(dec(c));
                if (len == 0) {
                    st.data_finished = true;
                    st.end_matched = 0;
                    st.at = step::end_line;
                } else {
                    st.expected = len;
                    st.group_count = 0;
                    st.at = step::data;
                }
                break;
            }
            case step::data:
                if (line_end_char(c)) {
                    errors += cut_line(p, st);
                    st.at = step::line_start;
                    break;
                }
                st.group[st.group_count++] = c;
                if (st.group_count == 4) {
                    const int k = std::min(st.expected, 3);
                    p += uu_decode_group(st.group, p, k);
                    st.expected -= k;
                    st.group_count = 0;
                }
                // Whole groups in the middle of a line go four characters at a
                // time.
                while (st.group_count == 0 && st.expected >= 3 && n - i > 4 &&
                       !line_end_char(s[i + 1]) && !line_end_char(s[i + 2]) &&
                       !line_end_char(s[i + 3]) && !line_end_char(s[i + 4])) {
                    p += uu_decode_group(s + i + 1, p, 3);
                    st.expected -= 3;
                    i += 4;
                }
                if (st.expected == 0) st.at = step::skip_line;
                break;
            case step::skip_line:
                if (line_end_char(c)) st.at = step::line_start;
                break;
            case step::end_line:
                if (st.end_matched == 0 && line_end_char(c)) break;
                if (st.end_matched < 3) {
                    if (c == "end"[st.end_matched]) {
                        ++st.end_matched;
                    } else {
                        errors += st.end_matched + 1;
                        st.at = step::junk;
                    }
                } else if (line_end_char(c)) {
                    st.end_seen = true;
                    st.at = step::done;
                } else {
                    errors += 4;
                    st.at = step::junk;
                }
                break;
            case step::junk:
                ++errors;
                break;
            case step::done:
                break;
        }
        if (st.at == step::done) break;
    }

    out.resize(static_cast<std::size_t>(p - base));
    st.total_errors += errors;
    return errors;
}
