#pragma once
// Device-independent bitmaps: .BMP files read into memory, their colour
// tables, their pixels as 32-bit pictures, painting and saving.  Every BMP
// the program shows comes through this reader (a button's image, the
// start-up picture), and such files come from scripts and downloads: no
// header field is trusted.  The header's kind is taken from its size (12
// bytes an OS/2 header, 40, 52, 56, 108 or 124 a Windows one, each read as
// what it is), and the colour count, bits per pixel, width, height and the
// pixels' place are checked against the length the file really has before
// anything is read from them.
//
// Read: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or with bit
// masks, RLE8 and RLE4; bottom-up and top-down (a negative height) rows.
// Refused: any other header size or compression (JPEG and PNG inside a BMP).

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/qt/native.h"

// The compressions of a Windows header.
inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t BI_RLE8 = 1;
inline constexpr std::uint32_t BI_RLE4 = 2;
inline constexpr std::uint32_t BI_BITFIELDS = 3;

// The largest picture read: a side of kDibMaxSide pixels, kDibMaxPixels in
// all (its 32-bit picture takes four bytes a pixel).
inline constexpr int kDibMaxSide = 16384;
inline constexpr std::uint64_t kDibMaxPixels = 16u * 1024 * 1024;

// A bitmap in memory: what follows the 14-byte file header, byte for byte
// (`data`), and what the reader found checked in it.
struct Dib {
    std::vector<std::uint8_t> data;
    std::uint32_t header_size = 0;   // 12: an OS/2 header; else a Windows one
    int width = 0;                   // pixels, above 0
    int height = 0;                  // rows, above 0
    bool top_down = false;           // the first row in the file is the top one
    int bit_count = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t colors = 0;        // entries of the colour table
    std::size_t table_offset = 0;    // the colour table's place in `data`
    std::size_t bits_offset = 0;     // the pixels' place in `data`
    std::size_t bits_size = 0;       // the pixels' bytes there
    // The masks of 16 and 32 bits a pixel (the defaults without BI_BITFIELDS;
    // alpha 0: opaque).
    std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0, alpha_mask = 0;
};

// Why a file was refused.
enum class DibError {
    none,
    short_file,    // fewer than the 14 bytes of the file header, or a header cut short
    not_bmp,       // the file does not begin with "BM"
    header_size,   // a header size that is no known kind
    dimensions,    // a width or height of 0, past kDibMaxSide or kDibMaxPixels
    bit_count,     // bits per pixel that the header's kind and compression do not have
    compression,   // a compression that is not read
    colors,        // more colours than the bits per pixel give, or a table past the end
    cut_short,     // the pixels lie past the end of the file or are fewer than the rows need
    memory,        // no memory for the file
};

struct DibRead {
    DibError error = DibError::none;
    std::optional<Dib> dib;   // when error is none
};

// The bitmap of a whole .BMP file in `file`.
[[nodiscard]] DibRead ParseDIB(std::span<const std::uint8_t> file);
// The bitmap of the .BMP file read from `in` to its end.
[[nodiscard]] DibRead ReadDIBFile(std::istream& in);
// The bitmap of the file at `path`; nothing when it cannot be opened or is
// refused (silently: the callers go on without the picture).
[[nodiscard]] std::optional<Dib> LoadDIBFile(const std::string& path);

// The colour table's entries (0 for 16, 24 and 32 bits without a table).
[[nodiscard]] std::uint32_t DIBNumColors(const Dib& dib);
// The colour table's bytes: 4 an entry in a Windows header, 3 in an OS/2 one.
[[nodiscard]] std::size_t DIBPaletteSize(const Dib& dib);
// The pixels.
[[nodiscard]] const std::uint8_t* FindDIBBits(const Dib& dib);
[[nodiscard]] int DIBWidth(const Dib& dib);
[[nodiscard]] int DIBHeight(const Dib& dib);
// The colour table as colours; empty when the bitmap has none.
[[nodiscard]] std::vector<NativeColor> CreateDIBPalette(const Dib& dib);

// The picture as pixels 0xAARRGGBB, rows top first (what image_from_argb
// takes).  Pixels that a compressed bitmap leaves out, or whose colour index
// lies past the table, are black.
[[nodiscard]] std::vector<std::uint32_t> DIBPixels(const Dib& dib);
// The part `src` of the picture (in picture coordinates, top first) at
// `size` pixels: the same pixels when the sizes agree, else each target
// pixel takes the source pixel it falls on (no blending).
[[nodiscard]] std::vector<std::uint32_t> DIBStretchPixels(const Dib& dib, const NativeRect& src,
                                                          NativeSize size);
// An image of the whole picture for set_image and the painters (0 when it
// cannot be made); the caller frees it.
[[nodiscard]] NativeImage DIBImage(const Dib& dib);

// Paints the part `src` of the picture into `dest`: unstretched when both
// have the same size, else stretched to it.  The rows painted (0 for an
// empty rectangle or one that leaves the picture).
int PaintDIB(NativePainter& painter, const NativeRect& dest, const Dib& dib, const NativeRect& src);

// Writes `dib` as a .BMP file: the file header ("BM", the file's length,
// the pixels' offset), the header with its image-size field set, the
// colour table (and the masks a 40-byte header with BI_BITFIELDS carries)
// and the pixels.  Only for a Windows header; false for an OS/2 one or
// when the stream fails.
[[nodiscard]] bool SaveDIB(const Dib& dib, std::ostream& out);
