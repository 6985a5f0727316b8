// Icon files from hostile scripts and downloads: the button-image reader.
//
// Input: the bytes of an icon file.
//
// Checked against a reading of the same bytes written apart from the
// program's (the six-byte header, one sixteen-byte entry, little-endian):
// the reader refuses exactly what that reading refuses, for the same
// reason; what it accepts is the entry's image, byte for byte, from the
// entry's offset; it never takes more memory than the file holds or the
// limit allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "wingui/items/iconfile.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::uint32_t at16(const uint8_t* d, size_t i) { return static_cast<std::uint32_t>(d[i] | d[i + 1] << 8); }
std::uint32_t at32(const uint8_t* d, size_t i) { return at16(d, i) | at16(d, i + 2) << 16; }

IconFileError expected(const uint8_t* d, size_t n) {
    if (n < 6) return IconFileError::short_header;
    if (at16(d, 0) != 0 || at16(d, 2) != 1) return IconFileError::not_icon;
    if (at16(d, 4) != 1) return IconFileError::count;
    if (n < 22) return IconFileError::short_header;
    const std::uint32_t size = at32(d, 14), offset = at32(d, 18);
    if (size == 0) return IconFileError::empty;
    if (size > kIconImageMax) return IconFileError::too_large;
    if (std::uint64_t{offset} + size > n) return IconFileError::out_of_file;
    return IconFileError::none;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const IconFileRead r = ReadIconFileImage(in);
    const IconFileError want = expected(data, size);
    check(r.error == want);
    if (want != IconFileError::none) {
        check(r.image.data.empty());
        return 0;
    }
    const std::uint32_t len = at32(data, 14), offset = at32(data, 18);
    check(r.size == len && r.image.data.size() == len);
    for (std::uint32_t i = 0; i < len; ++i) check(r.image.data[i] == data[offset + i]);
    check(r.image.width == (data[6] == 0 ? 256 : data[6]));
    check(r.image.height == (data[7] == 0 ? 256 : data[7]));
    check(r.image.bit_count == static_cast<int>(at16(data, 12)));
    return 0;
}
