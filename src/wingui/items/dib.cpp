/*
 * Reads, checks, decodes, draws and writes BMP bitmaps. ParseDIB does all the checking: it refuses
 * a file whose header, colour table or pixels do not fit, and otherwise keeps a copy of everything
 * after the file header, with offsets into that copy. The decoders index by those offsets without
 * testing them again, so they need a Dib that came through ParseDIB unchanged. DIBPixels turns
 * either row or run data into top-down 0xAARRGGBB pixels, on which stretching, image creation and
 * painting are built. SaveDIB writes the stored bytes back without decoding them.
 */
#include "wingui/items/dib.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <fstream>
#include <iterator>
#include <new>
#include <ostream>

namespace {

// The length of the file header: the letters BM, the file size, two zero words and the offset of
// the pixels, as SaveDIB writes them.
constexpr std::size_t kFileHeader = 14;

// Numbers are put together byte by byte, low byte first, so the result does not depend on the
// machine's byte order or on alignment. The caller has checked that the bytes exist.
std::uint32_t u16(std::span<const std::uint8_t> d, std::size_t i) {
    return static_cast<std::uint32_t>(d[i] | d[i + 1] << 8);
}
std::uint32_t u32(std::span<const std::uint8_t> d, std::size_t i) { return u16(d, i) | u16(d, i + 2) << 16; }

bool known_header(std::uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool known_bits(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
// words, so 32 bytes. The 64-bit arithmetic keeps a wide row from overflowing.
std::uint64_t row_bytes(const Dib& dib) {
    return (static_cast<std::uint64_t>(dib.width) * static_cast<std::uint64_t>(dib.bit_count) + 31) / 32 * 4;
}

bool compressed(const Dib& dib) { return dib.compression == BI_RLE8 || dib.compression == BI_RLE4; }

// An error goes out with no bitmap, so a caller can test either member of the result.
DibRead refuse(DibError e) { return {e, std::nullopt}; }

// The bitmap's fields from its header; the error when the header says
// something this reader does not take.
DibError read_header(std::span<const std::uint8_t> d, Dib& dib) {
    // Offsets here count from the start of the info header, as the file header has been cut off.
    // The size field must be readable before it can say how much more is needed.
    if (d.size() < 4) return DibError::short_file;
    dib.header_size = u32(d, 0);
    if (!known_header(dib.header_size)) return DibError::header_size;
    if (d.size() < dib.header_size) return DibError::short_file;
    if (dib.header_size == 12) {
        // The OS/2 header's sizes are unsigned 16-bit words, its rows
        // always bottom-up, its table always full.
        dib.width = static_cast<int>(u16(d, 4));
        dib.height = static_cast<int>(u16(d, 6));
        dib.bit_count = static_cast<int>(u16(d, 10));
        if (dib.width == 0 || dib.height == 0) return DibError::dimensions;
        if (dib.bit_count != 1 && dib.bit_count != 4 && dib.bit_count != 8 && dib.bit_count != 24)
            return DibError::bit_count;
        // A table is implied by the depth alone, 16 entries for 4 bits; 24-bit pixels carry their
        // own colours and have none.
        dib.colors = dib.bit_count <= 8 ? 1u << dib.bit_count : 0;
        dib.table_offset = dib.header_size;
        return DibError::none;
    }
    const auto width = static_cast<std::int32_t>(u32(d, 4));
    const auto height = static_cast<std::int32_t>(u32(d, 8));
    dib.bit_count = static_cast<int>(u16(d, 14));
    dib.compression = u32(d, 16);
    // INT32_MIN is refused because its negation, needed for a top-down height, does not fit in 32
    // bits.
    if (width <= 0 || height == 0 || height == INT32_MIN) return DibError::dimensions;
    dib.width = width;
    dib.top_down = height < 0;
    dib.height = height < 0 ? -height : height;
    switch (dib.compression) {
    case BI_RGB:
        if (!known_bits(dib.bit_count)) return DibError::bit_count;
        break;
    case BI_RLE8:
    case BI_RLE4:
        if (dib.bit_count != (dib.compression == BI_RLE8 ? 8 : 4)) return DibError::bit_count;
        // Runs are laid out from the bottom row up; a top-down bitmap
        // cannot be compressed.
        if (dib.top_down) return DibError::compression;
        break;
    case BI_BITFIELDS:
        if (dib.bit_count != 16 && dib.bit_count != 32) return DibError::bit_count;
        break;
    default: return DibError::compression;
    }
    // A count of 0 means the full table, so a 4-bit bitmap with 0 here has 16 colours and one with
    // 10 has 10; more than 16 is refused.
    const std::uint32_t used = u32(d, 32);
    if (dib.bit_count <= 8) {
        const std::uint32_t full = 1u << dib.bit_count;
        if (used > full) return DibError::colors;
        dib.colors = used != 0 ? used : full;
    } else {
        dib.colors = used;   // an optional table for palette displays
    }
    // These are the layouts of uncompressed pixels, 5 bits a channel for 16-bit ones and 8 for
    // 32-bit ones. Masks given by the file replace them below.
    if (dib.bit_count == 16) dib.red_mask = 0x7C00, dib.green_mask = 0x03E0, dib.blue_mask = 0x001F;
    if (dib.bit_count == 32) dib.red_mask = 0xFF0000, dib.green_mask = 0xFF00, dib.blue_mask = 0xFF;
    dib.table_offset = dib.header_size;
    if (dib.compression == BI_BITFIELDS) {
        // The masks are part of the larger headers; a 40-byte header is
        // followed by them.
        std::size_t at = 40;
        if (dib.header_size == 40) {
            if (d.size() < 52) return DibError::short_file;
            // The three masks take 12 bytes after the 40-byte header, which moves the colour table
            // on to 52.
            dib.table_offset = 52;
        }
        dib.red_mask = u32(d, at);
        dib.green_mask = u32(d, at + 4);
        dib.blue_mask = u32(d, at + 8);
        // Only headers of 56 bytes or more have a fourth mask. With an alpha mask of 0, masked()
        // makes the pixel opaque.
        if (dib.header_size >= 56) dib.alpha_mask = u32(d, 52);
    }
    return DibError::none;
}

// One colour of the table as 0xAARRGGBB, black past its end.
std::uint32_t table_color(const Dib& dib, std::uint32_t index) {
    // A table may be shorter than the depth allows, so pixel data can name an entry that is not
    // there; without this test the read would run into the bytes after the table.
    if (index >= dib.colors) return 0xFF000000u;
    const std::size_t entry = dib.header_size == 12 ? 3 : 4;
    const std::uint8_t* p = dib.data.data() + dib.table_offset + index * entry;
    return 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// A channel under `mask`, widened to 8 bits.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    // For the mask 0x7C00 the shift is 10 and the width 5 bits, so top is 31 and a value of 16
    // becomes 16 * 255 / 31 = 131. A full value always becomes 255. The sums are 64-bit because a
    // 32-bit wide mask would overflow both the shift and the product.
    const int bits = std::min(std::popcount(mask >> shift), 32);
    const std::uint64_t top = (std::uint64_t{1} << bits) - 1;
    const std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<std::uint32_t>(v * 255 / top);
}

std::uint32_t masked(const Dib& dib, std::uint32_t pixel) {
    const std::uint32_t a = dib.alpha_mask != 0 ? channel(pixel, dib.alpha_mask) : 255;
    return a << 24 | channel(pixel, dib.red_mask) << 16 | channel(pixel, dib.green_mask) << 8 |
           channel(pixel, dib.blue_mask);
}

void decode_rows(const Dib& dib, std::vector<std::uint32_t>& out) {
    // ParseDIB set bits_size to exactly stride times height for uncompressed data, so each subspan
    // below lies inside it.
    const std::span<const std::uint8_t> bits(dib.data.data() + dib.bits_offset, dib.bits_size);
    const auto stride = static_cast<std::size_t>(row_bytes(dib));
    const auto w = static_cast<std::size_t>(dib.width);
    for (int r = 0; r < dib.height; ++r) {
        const std::span<const std::uint8_t> row = bits.subspan(static_cast<std::size_t>(r) * stride, stride);
        // Unless the bitmap is top-down, the first stored row is the bottom one: with a height of
        // 3, stored row 0 goes to output row 2.
        const int y = dib.top_down ? r : dib.height - 1 - r;
        std::uint32_t* px = out.data() + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x) {
            switch (dib.bit_count) {
            // The leftmost pixel is in the highest bit of its byte, and for 4-bit pixels in the
            // high half.
            case 1: px[x] = table_color(dib, (row[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: px[x] = table_color(dib, (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF); break;
            case 8: px[x] = table_color(dib, row[x]); break;
            case 16: px[x] = masked(dib, u16(row, x * 2)); break;
            case 24:
                px[x] = 0xFF000000u | static_cast<std::uint32_t>(row[x * 3 + 2]) << 16 |
                        static_cast<std::uint32_t>(row[x * 3 + 1]) << 8 | row[x * 3];
                break;
            default: px[x] = masked(dib, u32(row, x * 4)); break;
            }
        }
    }
}

// Runs of RLE8 and RLE4: a count and a value, or 0 and an escape (0 the
// row's end, 1 the bitmap's end, 2 a move right and up, else that many
// literal pixels padded to a 16-bit boundary).  A run past the row's end is
// clipped; data cut short ends the picture where it is.
void decode_runs(const Dib& dib, std::vector<std::uint32_t>& out) {
    const std::span<const std::uint8_t> b(dib.data.data() + dib.bits_offset, dib.bits_size);
    const bool four = dib.compression == BI_RLE4;
    // These are 64-bit because clipped runs and moves keep adding to them beyond the bitmap's
    // edges. Row counts upwards from the bottom.
    std::int64_t x = 0, row = 0;
    auto put = [&](std::uint32_t index) {
        if (x >= 0 && x < dib.width && row < dib.height)
            out[static_cast<std::size_t>(dib.height - 1 - row) * static_cast<std::size_t>(dib.width) +
                static_cast<std::size_t>(x)] = table_color(dib, index);
        // The position advances for clipped pixels too, so what is left of a long run is dropped
        // and does not wrap into the next row.
        ++x;
    };
    std::size_t pos = 0;
    // A code takes two bytes, so a single byte left at the end is ignored.
    while (pos + 2 <= b.size() && row < dib.height) {
        const std::uint32_t count = b[pos], value = b[pos + 1];
        pos += 2;
        if (count > 0) {
            // In RLE4 the value holds two colours used in turn: count 5 with value 0x12 gives 1,
            // 2, 1, 2, 1.
            for (std::uint32_t i = 0; i < count; ++i) put(four ? (i % 2 == 0 ? value >> 4 : value & 0xF) : value);
            continue;
        }
        if (value == 0) {
            x = 0, ++row;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            // The two distances must be present before they are read. Pixels jumped over keep the
            // black that DIBPixels filled in.
            if (pos + 2 > b.size()) return;
            x += b[pos], row += b[pos + 1];
            pos += 2;
        } else {
            // Five literal RLE4 pixels take (5 + 1) / 2 = 3 bytes, and the odd length adds one
            // byte of padding, so pos moves on by 4.
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (pos + bytes > b.size()) return;
            for (std::uint32_t i = 0; i < value; ++i)
                put(four ? (i % 2 == 0 ? b[pos + i / 2] >> 4 : b[pos + i / 2] & 0xF) : b[pos + i]);
            pos += bytes + bytes % 2;
        }
    }
}

// Written low byte first whatever the machine's own order, matching u16 and u32 on the reading
// side.
void put_u16(std::ostream& out, std::uint32_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
    out.write(b, 2);
}
void put_u32(std::ostream& out, std::uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}
void set_u32(std::vector<std::uint8_t>& d, std::size_t i, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) d[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

}  // namespace

DibRead ParseDIB(std::span<const std::uint8_t> file) {
    if (file.size() < kFileHeader) return refuse(DibError::short_file);
    if (file[0] != 'B' || file[1] != 'M') return refuse(DibError::not_bmp);
    const std::span<const std::uint8_t> d = file.subspan(kFileHeader);
    Dib dib;
    if (const DibError e = read_header(d, dib); e != DibError::none) return refuse(e);
    // This limit comes before anything is sized from the dimensions. The product is taken in 64
    // bits so that two large sides cannot wrap round to a small area.
    if (dib.width > kDibMaxSide || dib.height > kDibMaxSide ||
        static_cast<std::uint64_t>(dib.width) * static_cast<std::uint64_t>(dib.height) > kDibMaxPixels)
        return refuse(DibError::dimensions);
    // The colour count above 8 bits per pixel is whatever the header says, so the table's size is
    // also worked out in 64 bits before it is compared with the data.
    const std::uint64_t table = std::uint64_t{dib.colors} * (dib.header_size == 12 ? 3 : 4);
    if (dib.table_offset + table > d.size()) return refuse(DibError::colors);
    // The file header's offset of the pixels, when it gives one, must lie
    // after the colour table and inside the file.
    std::uint64_t bits = dib.table_offset + table;
    // The offset counts from the start of the file, while bits counts from after the file header.
    // With a 40-byte header and 256 colours the table ends at 40 + 1024 = 1064, so the smallest
    // offset accepted is 1078. An offset of 0 leaves the pixels directly after the table.
    if (const std::uint32_t off = u32(file, 10); off != 0) {
        if (off < kFileHeader + bits || off > file.size()) return refuse(DibError::cut_short);
        bits = off - kFileHeader;
    }
    // This cannot go below zero: both ways of setting bits have kept it within d.
    const std::uint64_t rest = d.size() - bits;
    std::uint64_t need = 0;
    if (compressed(dib)) {
        // The header's image size, when it gives one, may not reach past the
        // file's end; without it the runs go to the end.
        const std::uint32_t image = dib.header_size >= 40 ? u32(d, 20) : 0;
        if (image > rest) return refuse(DibError::cut_short);
        need = image != 0 ? image : rest;
    } else {
        // Uncompressed data must be complete, whereas runs may stop early and leave the rest of
        // the picture black.
        need = row_bytes(dib) * static_cast<std::uint64_t>(dib.height);
        if (need > rest) return refuse(DibError::cut_short);
    }
    dib.bits_offset = static_cast<std::size_t>(bits);
    dib.bits_size = static_cast<std::size_t>(need);
    try {
        // The whole remainder is copied, header included, so the bitmap does not refer to the
        // caller's buffer and SaveDIB can reuse the stored header and table.
        dib.data.assign(d.begin(), d.end());
    } catch (const std::bad_alloc&) {
        return refuse(DibError::memory);
    }
    return {DibError::none, std::move(dib)};
}

DibRead ReadDIBFile(std::istream& in) {
    // The longest file a picture of kDibMaxPixels can take, with room for
    // its headers, table and run codes.
    constexpr std::uint64_t kMaxFile = kDibMaxPixels * 4 + (1u << 20);
    std::vector<std::uint8_t> file;
    try {
        char buf[65536];
        // The last block is usually short and makes read() fail, so gcount() is what keeps its
        // bytes from being lost.
        while (in.read(buf, sizeof buf) || in.gcount() > 0) {
            file.insert(file.end(), buf, buf + in.gcount());
            // Tested after each block, so an endless stream stops at most one buffer past the
            // limit.
            if (file.size() > kMaxFile) return refuse(DibError::dimensions);
        }
    } catch (const std::bad_alloc&) {
        return refuse(DibError::memory);
    }
    return ParseDIB(file);
}

std::optional<Dib> LoadDIBFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened and one that is refused look the same to the caller;
    // ReadDIBFile gives the reason.
    if (!in) return std::nullopt;
    DibRead r = ReadDIBFile(in);
    return std::move(r.dib);
}

std::uint32_t DIBNumColors(const Dib& dib) { return dib.colors; }

// Entries are 3 bytes after the 12-byte header and 4 after the others, the same rule that
// table_color and ParseDIB use; the three must agree.
std::size_t DIBPaletteSize(const Dib& dib) { return std::size_t{dib.colors} * (dib.header_size == 12 ? 3 : 4); }

const std::uint8_t* FindDIBBits(const Dib& dib) { return dib.data.data() + dib.bits_offset; }

int DIBWidth(const Dib& dib) { return dib.width; }

int DIBHeight(const Dib& dib) { return dib.height; }

std::vector<NativeColor> CreateDIBPalette(const Dib& dib) {
    std::vector<NativeColor> palette;
    palette.reserve(dib.colors);
    // The alpha byte is masked off, leaving 0xRRGGBB. A bitmap without a table gives an empty
    // palette.
    for (std::uint32_t i = 0; i < dib.colors; ++i) palette.push_back(table_color(dib, i) & 0xFFFFFFu);
    return palette;
}

std::vector<std::uint32_t> DIBPixels(const Dib& dib) {
    // The fill matters for compressed bitmaps, whose runs may skip pixels or end early; those stay
    // opaque black.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(dib.width) * static_cast<std::size_t>(dib.height),
                                   0xFF000000u);
    if (compressed(dib))
        decode_runs(dib, out);
    else
        decode_rows(dib, out);
    return out;
}

std::vector<std::uint32_t> DIBStretchPixels(const Dib& dib, const NativeRect& src, NativeSize size) {
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    // An empty or reversed rectangle, or a source reaching outside the bitmap, gives an empty
    // result and is not clipped. The loops below rely on this for their indexing.
    if (sw <= 0 || sh <= 0 || size.cx <= 0 || size.cy <= 0 || src.left < 0 || src.top < 0 ||
        src.right > dib.width || src.bottom > dib.height)
        return {};
    // The full bitmap is decoded on each call, however small the source rectangle is. Its rows are
    // top-down, so src.top counts from the top of the picture.
    const std::vector<std::uint32_t> all = DIBPixels(dib);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy));
    for (int ty = 0; ty < size.cy; ++ty) {
        const std::int64_t sy = src.top + std::int64_t{ty} * sh / size.cy;
        for (int tx = 0; tx < size.cx; ++tx) {
            // Takes the nearest pixel at or before the exact position, without blending: 10 source
            // columns drawn in 4 come from columns 0, 2, 5 and 7. The product is 64-bit to keep
            // large sizes from overflowing.
            const std::int64_t sx = src.left + std::int64_t{tx} * sw / size.cx;
            out[static_cast<std::size_t>(ty) * static_cast<std::size_t>(size.cx) + static_cast<std::size_t>(tx)] =
                all[static_cast<std::size_t>(sy) * static_cast<std::size_t>(dib.width) + static_cast<std::size_t>(sx)];
        }
    }
    return out;
}

NativeImage DIBImage(const Dib& dib) {
    const std::vector<std::uint32_t> px = DIBPixels(dib);
    // The image handle passes to the caller and is not freed here.
    return native().image_from_argb(px.data(), dib.width, dib.height);
}

int PaintDIB(NativePainter& painter, const NativeRect& dest, const Dib& dib, const NativeRect& src) {
    const NativeSize size{dest.right - dest.left, dest.bottom - dest.top};
    const std::vector<std::uint32_t> px = DIBStretchPixels(dib, src, size);
    // The result is the number of rows drawn, so 0 stands for a refused rectangle as well as an
    // image that could not be made.
    if (px.empty()) return 0;
    const NativeImage img = native().image_from_argb(px.data(), size.cx, size.cy);
    if (img == 0) return 0;
    painter.image(img, dest.left, dest.top);
    // The image exists only for this one drawing and is released here, after the painter has used
    // it.
    native().free_image(img);
    return size.cy;
}

bool SaveDIB(const Dib& dib, std::ostream& out) {
    // The 12-byte header has no image size field at offset 20, which is filled in below.
    if (dib.header_size < 40) return false;
    // Changes go into a copy, so the caller's bitmap stays as it was read.
    std::vector<std::uint8_t> header(dib.data.begin(), dib.data.begin() + dib.header_size);
    // Runs have no length that follows from the dimensions, so the stored size is used for them.
    const std::uint64_t image = compressed(dib) ? dib.bits_size : row_bytes(dib) * static_cast<std::uint64_t>(dib.height);
    set_u32(header, 20, static_cast<std::uint32_t>(image));
    // A colour profile that followed the pixels is not written: the
    // header says the standard colours instead.
    if (dib.header_size == 124 && (header[112] | header[113] | header[114] | header[115] | header[116] |
                                   header[117] | header[118] | header[119]) != 0) {
        set_u32(header, 56, 0x73524742u);   // 'sRGB'
        set_u32(header, 112, 0);
        set_u32(header, 116, 0);
    }
    // This is 12 when the masks follow a 40-byte header and 0 otherwise.
    const std::size_t masks = dib.table_offset - dib.header_size;
    const std::size_t table = DIBPaletteSize(dib);
    // Pixels are placed directly after the table, so any gap the source file had there is dropped
    // and the offset is worked out anew: 14 + 40 + 12 = 66 for a 16-bit bitmap with separate masks
    // and no table.
    const std::uint64_t offset = kFileHeader + dib.header_size + masks + table;
    out.write("BM", 2);
    put_u32(out, static_cast<std::uint32_t>(offset + image));
    put_u16(out, 0);
    put_u16(out, 0);
    put_u32(out, static_cast<std::uint32_t>(offset));
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    // Masks and table lie next to each other in the stored data, so one write covers both.
    out.write(reinterpret_cast<const char*>(dib.data.data() + dib.header_size),
              static_cast<std::streamsize>(masks + table));
    out.write(reinterpret_cast<const char*>(FindDIBBits(dib)), static_cast<std::streamsize>(image));
    // Flushing first lets a write error that was still held in the buffer show in the result.
    out.flush();
    return static_cast<bool>(out);
}
