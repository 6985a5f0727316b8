/*
 * Reads the single image of an icon file into memory, checking the header, the entry count, the
 * image size and its place in the file before allocating anything. ReadIconFileImage works on a
 * stream and reports the outcome as an error code, with the count and size it found.
 * LoadIconFileImage opens the file, and turns each failure into a warning and an empty result.
 */
#include "wingui/items/iconfile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <new>

#include "general/catalog.h"
#include "general/report.h"

namespace {

std::uint32_t le16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }

std::uint32_t le32(const std::uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool read_exact(std::istream& in, std::uint8_t* to, std::size_t n) {
    in.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n));
    // gcount tells how many bytes really came, so a file that ends early gives false.
    return static_cast<std::size_t>(in.gcount()) == n;
}

}  // namespace

// Offsets are counted from the start of the stream, so it must be seekable and begin with the
// icon's first byte.
IconFileRead ReadIconFileImage(std::istream& in) {
    IconFileRead r;
    // The header (reserved, type, count) and the first directory entry.
    std::array<std::uint8_t, 6 + 16> head{};
    if (!read_exact(in, head.data(), 6)) {
        r.error = IconFileError::short_header;
        return r;
    }
    if (le16(&head[0]) != 0 || le16(&head[2]) != 1) {
        r.error = IconFileError::not_icon;
        return r;
    }
    // Kept in the result even on failure, because the warning for a wrong count shows it.
    r.count = le16(&head[4]);
    if (r.count != 1) {
        r.error = IconFileError::count;
        return r;
    }
    if (!read_exact(in, head.data() + 6, 16)) {
        r.error = IconFileError::short_header;
        return r;
    }
    // Within the entry, bytes 0 to 2 are width, height and colours, 4 and 6 hold planes and bit
    // count, 8 the image's length and 12 its offset.
    const std::uint8_t* e = head.data() + 6;
    r.size = le32(e + 8);
    const std::uint32_t offset = le32(e + 12);
    if (r.size == 0) {
        r.error = IconFileError::empty;
        return r;
    }
    if (r.size > kIconImageMax) {
        r.error = IconFileError::too_large;
        return r;
    }
    // The length is checked against the file before any memory is taken.
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    // The sum is made in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits
    // and pass.
    if (!in || end < 0 || static_cast<std::uint64_t>(offset) + r.size > static_cast<std::uint64_t>(end)) {
        r.error = IconFileError::out_of_file;
        return r;
    }
    IconFileImage& img = r.image;
    // The size is stored in one byte, where 0 stands for 256.
    img.width = e[0] == 0 ? 256 : e[0];
    img.height = e[1] == 0 ? 256 : e[1];
    img.colors = e[2];
    img.planes = static_cast<int>(le16(e + 4));
    img.bit_count = static_cast<int>(le16(e + 6));
    try {
        img.data.assign(r.size, 0);
    } catch (const std::bad_alloc&) {
        r.error = IconFileError::memory;
        return r;
    }
    in.seekg(offset, std::ios::beg);
    if (!in || !read_exact(in, img.data.data(), r.size)) {
        // The buffer is emptied so that a partly read image is not left in the result.
        img.data.clear();
        r.error = IconFileError::out_of_file;
    }
    return r;
}

std::optional<IconFileImage> LoadIconFileImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // errno is read straight after the failed open, for the system's reason in the warning.
        error_message(MSG_WARNING, CATMSG(40330), path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    IconFileRead r = ReadIconFileImage(in);
    switch (r.error) {
    // r.image is a member, so it would be copied without the move.
    case IconFileError::none: return std::move(r.image);
    case IconFileError::short_header: error_message(MSG_WARNING, CATMSG(40331), path.c_str()); break;
    case IconFileError::not_icon: error_message(MSG_WARNING, CATMSG(40332), path.c_str()); break;
    case IconFileError::count: error_message(MSG_WARNING, CATMSG(40333), path.c_str(), r.count); break;
    case IconFileError::empty: error_message(MSG_WARNING, CATMSG(40334), path.c_str()); break;
    case IconFileError::too_large:
        error_message(MSG_WARNING, CATMSG(40335), path.c_str(), static_cast<unsigned long>(r.size),
                      static_cast<unsigned long>(kIconImageMax));
        break;
    case IconFileError::out_of_file: error_message(MSG_WARNING, CATMSG(40336), path.c_str()); break;
    case IconFileError::memory:
        error_message(MSG_WARNING, CATMSG(40337), path.c_str(), static_cast<unsigned long>(r.size));
        break;
    }
    // The failures end here, each after its own warning, so a caller need not report them again.
    return std::nullopt;
}
