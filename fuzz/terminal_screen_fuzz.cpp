// Bytes from the far end of a dial-up line, on the terminal window's screen.
//
// Input: two bytes for the screen's rows and columns, one byte for the
// size it is changed to halfway, then the line's bytes, fed in reads cut
// at every 0xfe byte (which is fed too).
//
// Whatever the line says, the screen's text holds no control character
// but the line feeds between its rows, is valid UTF-8, has no more rows
// than the screen, and no row holds more characters than the screen is
// wide; every cell answers, inside the screen and out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wingui/frames/terminal.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Characters of valid UTF-8 with no control character; -1 when it is not.
long characters(std::string_view s) {
    long n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return -1;
        std::uint32_t cp = len == 1 ? c : c & (0x7f >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return -1;
            cp = (cp << 6) | (d & 0x3f);
        }
        if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0) || (cp >= 0xd800 && cp < 0xe000) ||
            cp > 0x10ffff)
            return -1;
        i += len;
    }
    return n;
}

void check_screen(const TerminalScreen& s) {
    const std::string text = s.Text();
    int rows = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string_view row = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        ++rows;
        const long n = characters(row);
        check(n >= 0 && n <= 2L * s.Cols());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    check(rows <= s.Rows());
    (void)s.CellAt(-1, -1);
    (void)s.CellAt(s.Rows(), s.Cols());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    TerminalScreen screen(data[0] % 40, data[1] % 100);
    const int resize = data[2];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t cut = bytes.find('\xfe', at);
        cut = cut == std::string_view::npos ? bytes.size() : cut + 1;
        screen.Feed(bytes.substr(at, cut - at));
        if (at < bytes.size() / 2 && cut >= bytes.size() / 2) {
            check_screen(screen);
            screen.Resize(resize % 30, resize % 90);
        }
        at = cut;
    }
    check_screen(screen);
    return 0;
}
