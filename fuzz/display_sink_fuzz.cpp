// Renders arbitrary bytes for the terminal.  What comes out must be
// well-formed UTF-8 holding no control but TAB and LF (no C1 control, in
// UTF-8 or as a byte of its own); rendering it again must change nothing;
// text that is already printable and well-formed must pass unchanged; and a
// cut by columns must keep whole characters within the columns.  The
// decoder used for the checks is this file's own, so that the sink's is not
// judged by itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "general/display_render.h"

namespace {

// The code points of well-formed UTF-8, or nothing for any other text.
std::optional<std::vector<char32_t>> decode(std::string_view s) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
        const unsigned char c = b(0);
        size_t n;
        char32_t cp;
        if (c < 0x80) {
            n = 1;
            cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            n = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            n = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            n = 4;
            cp = c & 0x07;
        } else {
            return std::nullopt;
        }
        if (i + n > s.size()) return std::nullopt;
        for (size_t k = 1; k < n; ++k) {
            if ((b(k) & 0xc0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (b(k) & 0x3f);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return std::nullopt;
        out.push_back(cp);
        i += n;
    }
    return out;
}

bool control(char32_t cp) {
    return (cp < 0x20 && cp != '\t' && cp != '\n') || (cp >= 0x7f && cp <= 0x9f);
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string shown = display_render(text);

    const std::optional<std::vector<char32_t>> cps = decode(shown);
    check(cps.has_value());
    for (char32_t cp : *cps) check(!control(cp));
    check(display_render(shown) == shown);

    const std::optional<std::vector<char32_t>> in = decode(text);
    bool printable = in.has_value() && text.find('\r') == std::string_view::npos;
    if (printable)
        for (char32_t cp : *in) printable = printable && !control(cp);
    if (printable) check(shown == text);

    // Written in pieces that split characters, the text still comes out
    // printable.
    DisplayRenderer r;
    std::string pieces;
    for (size_t at = 0; at < size; at += 7) pieces += r.render(text.substr(at, 7));
    const std::optional<std::vector<char32_t>> piece_cps = decode(pieces);
    check(piece_cps.has_value());
    for (char32_t cp : *piece_cps) check(!control(cp));

    const size_t width = display_width(shown);
    for (size_t columns : {size_t{0}, size_t{1}, width / 2, width}) {
        const size_t cut = display_cut(shown, columns);
        check(cut <= shown.size());
        const std::string_view kept = std::string_view(shown).substr(0, cut);
        check(decode(kept).has_value());
        check(display_width(kept) <= columns);
        if (columns == width) check(cut == shown.size());
    }
    return 0;
}
