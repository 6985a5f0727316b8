#pragma once
// Icon files (.ICO) as button images: a file of exactly one image, read
// into memory.  The file comes from a script (a button's icon name), so
// every field of it is checked before it is used: the header, the count,
// and the image's place and length against what the file really holds.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The one image of an icon file: what its directory entry says, and its
// bytes (a device-independent bitmap with its mask, or a PNG).
struct IconFileImage {
    int width = 0;        // pixels; the entry's 0 means 256
    int height = 0;
    int colors = 0;       // the entry's colour count (0: 256 or more)
    int planes = 0;
    int bit_count = 0;
    std::vector<std::uint8_t> data;
};

// Why a file was refused.
enum class IconFileError {
    none,
    short_header,   // the header or the directory entry is cut short
    not_icon,       // the header's reserved word is not 0 or its type not 1
    count,          // the file holds other than one image
    empty,          // the image's length is 0
    too_large,      // the image is longer than kIconImageMax
    out_of_file,    // the image lies past the end of the file or is cut short
    memory,         // no memory for the image
};

// The longest image read (a 256 x 256 icon of 32 bits with its mask fits).
inline constexpr std::uint32_t kIconImageMax = 1024 * 1024;

struct IconFileRead {
    IconFileError error = IconFileError::none;
    IconFileImage image;      // when error is none
    unsigned count = 0;       // the header's image count (once read)
    std::uint32_t size = 0;   // the entry's image length (once read)
};

// Reads an icon file from `in` (positioned at its start; it must be
// seekable).  Nothing is reported; the answer says what failed.
[[nodiscard]] IconFileRead ReadIconFileImage(std::istream& in);

// The image of the icon file at `path`, or nothing after a report (a
// warning through the engine's output) that names the file and says what
// failed: it cannot be opened, is no icon file, holds other than one image,
// or its image is empty, too long, cut short, or finds no memory.
[[nodiscard]] std::optional<IconFileImage> LoadIconFileImage(const std::string& path);
