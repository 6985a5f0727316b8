// Bitmap files from hostile scripts and downloads: the reader of .BMP
// files, its pixels and its writer.
//
// Input: the bytes of a .BMP file.
//
// Checked: the reader never reads outside the file (the sanitizer watches
// every pixel decoded); what it accepts has a size inside the limits, a
// colour table and pixels that lie inside the bytes it kept, and, for a
// Windows header, a file written back that reads again to the same
// picture; the same bytes read from a stream give the same answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>

#include "wingui/items/dib.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Pictures past this are parsed but not decoded: a few bytes of runs may
// claim the largest size, and decoding that for each input is slow.
constexpr std::uint64_t kDecodeMax = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DibRead r = ParseDIB(std::span<const std::uint8_t>(data, size));
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const DibRead again = ReadDIBFile(in);
    check(again.error == r.error);
    check((r.error == DibError::none) == r.dib.has_value());
    if (!r.dib) return 0;
    const Dib& dib = *r.dib;
    check(size >= 14 && data[0] == 'B' && data[1] == 'M');
    check(dib.data.size() == size - 14);
    check(dib.width > 0 && dib.width <= kDibMaxSide && dib.height > 0 && dib.height <= kDibMaxSide);
    const std::uint64_t pixels = static_cast<std::uint64_t>(dib.width) * static_cast<std::uint64_t>(dib.height);
    check(pixels <= kDibMaxPixels);
    check(dib.table_offset + DIBPaletteSize(dib) <= dib.bits_offset);
    check(dib.bits_offset + dib.bits_size <= dib.data.size());
    check(CreateDIBPalette(dib).size() == DIBNumColors(dib));
    if (pixels > kDecodeMax) return 0;
    const std::vector<std::uint32_t> px = DIBPixels(dib);
    check(px.size() == pixels);
    std::ostringstream out;
    if (!SaveDIB(dib, out)) {
        check(dib.header_size == 12);
        return 0;
    }
    const std::string saved = out.str();
    const DibRead back = ParseDIB(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size()));
    check(back.dib.has_value());
    check(DIBPixels(*back.dib) == px);
    return 0;
}
