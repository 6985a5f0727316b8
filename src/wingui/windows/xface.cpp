#include "wingui/windows/xface.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <compface.h>
}

// The library's header defines short macros of common names.
#undef P
#undef WORD
#undef COMP
#undef BLACK
#undef GREY
#undef WHITE

namespace {

// The library writes its answer over its input: 48 lines of three
// "0x%04X," words and a line end (1,056 characters) and a NUL, whatever
// the input was.  Its manual asks for at least 2 KB.
constexpr std::size_t kDecodeRoom = 4096;

bool is_face_char(unsigned char c) { return c >= '!' && c <= '~'; }
bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The library's answer read back: 144 words "0xHHHH" separated by commas
// and line ends.
std::optional<XFaceBits> read_words(const char* text) {
    XFaceBits bits{};
    std::size_t out = 0;
    const char* p = text;
    while (*p) {
        if (*p == ',' || is_blank(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        if (p[0] != '0' || (p[1] != 'x' && p[1] != 'X') || out + 2 > bits.size()) return std::nullopt;
        p += 2;
        unsigned word = 0;
        for (int i = 0; i < 4; ++i, ++p) {
            const int v = hex_value(*p);
            if (v < 0) return std::nullopt;
            word = word * 16 + static_cast<unsigned>(v);
        }
        bits[out++] = static_cast<std::uint8_t>(word >> 8);
        bits[out++] = static_cast<std::uint8_t>(word & 0xFF);
    }
    if (out != bits.size()) return std::nullopt;
    return bits;
}

}  // namespace

std::optional<XFaceBits> decode_xface(std::string_view value) {
    if (value.size() > XFACE_MAX_VALUE) return std::nullopt;
    bool any = false;
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_face_char(c)) any = true;
        else if (!is_blank(c)) return std::nullopt;
    }
    if (!any) return std::nullopt;
    std::vector<char> buffer(kDecodeRoom, '\0');
    std::memcpy(buffer.data(), value.data(), value.size());
    // The X bitmap form is longer and ordered the other way.
    compface_xbitmap = 0;
    if (uncompface(buffer.data()) != 0) return std::nullopt;
    buffer.back() = '\0';
    return read_words(buffer.data());
}
