// X-Face header values from hostile messages: the message window's face
// decoder over the compface library.
//
// Input: the bytes of a header value.
//
// Checked: a value longer than the limit, with a byte that is neither a
// face character nor white space, or without face characters, gives no
// picture; the decoder never writes outside its buffer whatever the
// library makes of the rest; a picture it gives is the same the next time
// (the library keeps state between calls), and compressing it again with
// the library and decoding that gives the same picture back (the face
// format is lossless).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/windows/xface.h"

extern "C" {
#include <compface.h>
}

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool acceptable(std::string_view v) {
    if (v.size() > XFACE_MAX_VALUE) return false;
    bool any = false;
    for (const char ch : v) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= '!' && c <= '~') any = true;
        else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return any;
}

// The picture in the library's input form for compression.
std::string as_words(const XFaceBits& bits) {
    std::string out;
    for (std::size_t i = 0; i < bits.size(); i += 2) {
        char word[8];
        std::snprintf(word, sizeof word, "0x%02X%02X,", bits[i], bits[i + 1]);
        out += word;
        if (i % 6 == 4) out += '\n';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const std::optional<XFaceBits> bits = decode_xface(value);
    if (!acceptable(value)) {
        check(!bits);
        return 0;
    }
    if (!bits) return 0;
    check(decode_xface(value) == bits);
    std::vector<char> buffer(8192, '\0');
    const std::string words = as_words(*bits);
    std::copy(words.begin(), words.end(), buffer.begin());
    compface_xbitmap = 0;
    if (compface(buffer.data()) < 0) return 0;
    buffer.back() = '\0';
    check(decode_xface(buffer.data()) == bits);
    return 0;
}
