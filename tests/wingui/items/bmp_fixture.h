#pragma once
// .BMP files made byte by byte for the bitmap tests: a file header, one of
// the header kinds, a colour table, optional bit masks and the pixels as
// given (rows padded by the test itself).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bmp {

using Bytes = std::vector<std::uint8_t>;

struct Shape {
    std::uint32_t header_size = 40;       // 12 OS/2; 40, 52, 56, 108, 124 Windows
    std::int32_t width = 1, height = 1;   // a negative height: top-down
    std::uint16_t bit_count = 24;
    std::uint32_t compression = 0;
    std::uint32_t image_size = 0;
    std::uint32_t colors_used = 0;
    std::vector<std::uint32_t> table{};     // 0xRRGGBB each
    std::vector<std::uint32_t> masks{};     // red, green, blue[, alpha]
    Bytes bits{};
    std::size_t gap = 0;                  // bytes between the table and the pixels
    std::optional<std::uint32_t> offset{};  // the file header's pixel offset (default: where they are)
    std::optional<char> signature{};        // the first byte in place of 'B'
};

inline void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline Bytes Make(const Shape& s) {
    Bytes h;
    put32(h, s.header_size);
    if (s.header_size == 12) {
        put16(h, static_cast<unsigned>(s.width));
        put16(h, static_cast<unsigned>(s.height));
        put16(h, 1);
        put16(h, s.bit_count);
    } else {
        put32(h, static_cast<std::uint32_t>(s.width));
        put32(h, static_cast<std::uint32_t>(s.height));
        put16(h, 1);
        put16(h, s.bit_count);
        put32(h, s.compression);
        put32(h, s.image_size);
        put32(h, 2835);
        put32(h, 2835);
        put32(h, s.colors_used);
        put32(h, 0);
        // The larger headers carry the masks; a 40-byte one is followed by them.
        if (s.header_size == 40)
            for (std::uint32_t m : s.masks) put32(h, m);
        else
            for (std::size_t i = 0; h.size() < s.header_size; ++i) put32(h, i < s.masks.size() ? s.masks[i] : 0);
    }
    for (std::uint32_t c : s.table) {
        h.push_back(static_cast<std::uint8_t>(c));
        h.push_back(static_cast<std::uint8_t>(c >> 8));
        h.push_back(static_cast<std::uint8_t>(c >> 16));
        if (s.header_size != 12) h.push_back(0);
    }
    h.insert(h.end(), s.gap, 0xEE);
    Bytes f;
    f.push_back(static_cast<std::uint8_t>(s.signature.value_or('B')));
    f.push_back('M');
    put32(f, static_cast<std::uint32_t>(14 + h.size() + s.bits.size()));
    put32(f, 0);
    put32(f, s.offset.value_or(static_cast<std::uint32_t>(14 + h.size())));
    f.insert(f.end(), h.begin(), h.end());
    f.insert(f.end(), s.bits.begin(), s.bits.end());
    return f;
}

inline std::string Text(const Bytes& b) { return {b.begin(), b.end()}; }

}  // namespace bmp
