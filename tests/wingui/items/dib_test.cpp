// Bitmap files: what the reader takes and what it refuses, the pixels it
// makes of each header kind and pixel format, painting at a size, and
// files written back that this reader and another program read.
#include "wingui/items/dib.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/native/native_fake.h"
#include "support/outside_tool.h"
#include "wingui/items/bmp_fixture.h"

namespace {

using bmp::Bytes;
using bmp::Shape;

// Colours are written 0xAARRGGBB with full alpha, so a pixel format that carries no alpha has to
// come back with FF on top. The colour tables in the shapes below are written 0xRRGGBB, while raw
// 24-bit and 32-bit pixel bytes run blue, green, red.
constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF, K = 0xFF000000;

// Goes through EXPECT and not ASSERT, because an ASSERT cannot return from a function that has a
// result. A file that fails to parse is reported here with its error, and the caller carries on
// with an empty Dib, so the pixel comparisons after it fail too.
Dib Parsed(const Bytes& file) {
    DibRead r = ParseDIB(file);
    EXPECT_EQ(r.error, DibError::none);
    return r.dib.value_or(Dib{});
}

// A file that claims more than it holds, or something this reader does
// not take, is refused for that reason before any field is used.
TEST(DibRead, RefusesWhatTheFileDoesNotHold) {
    // Starts from a file that holds exactly what it claims and lets the case change one point. Two
    // 24-bit pixels take 6 bytes, padded to 8 a row, so two rows fill the 16 bytes of pixels with
    // none to spare, and dropping one byte is enough to be cut short.
    auto with = [](auto change) {
        Shape s;
        s.width = 2, s.height = 2, s.bits = Bytes(16, 0);
        change(s);
        return bmp::Make(s);
    };
    // One byte less than the 14-byte file header, so not even the pixel offset at its end can be
    // read whole.
    Bytes thirteen = bmp::Make(Shape{});
    thirteen.resize(13);
    Bytes cut_header = bmp::Make(Shape{});
    // The whole file header and 30 bytes of the 40-byte header after it: the size field is there
    // to be read, but the header it announces is not.
    cut_header.resize(14 + 30);
    struct Case {
        const char* name;
        Bytes file;
        DibError error;
    };
    // The sizes sit just past what the file holds. Masks need 12 bytes and 7 are left; 200 colours
    // need 800 bytes and none follow; a 1-bit table needs 8 bytes and one is left; the image size
    // says 17 where 16 bytes exist. The offset 0xFFFFFFF0 plus 16 bytes of pixels wraps to 0 in 32
    // bits, so a sum taken in that width would look as if it fitted. The most negative height has
    // no positive counterpart in 32 bits and cannot simply be negated.
    const std::vector<Case> cases = {
        {"shorter than the file header", thirteen, DibError::short_file},
        {"not BM", with([](Shape& s) { s.signature = 'X'; }), DibError::not_bmp},
        {"header cut short", cut_header, DibError::short_file},
        {"a 64-byte header", with([](Shape& s) { s.header_size = 64; }), DibError::header_size},
        {"width 0", with([](Shape& s) { s.width = 0; }), DibError::dimensions},
        {"negative width", with([](Shape& s) { s.width = -2; }), DibError::dimensions},
        {"height 0", with([](Shape& s) { s.height = 0; }), DibError::dimensions},
        {"the most negative height", with([](Shape& s) { s.height = INT32_MIN; }), DibError::dimensions},
        {"a side past the limit", with([](Shape& s) { s.width = kDibMaxSide + 1; }), DibError::dimensions},
        {"too many pixels", with([](Shape& s) { s.width = s.height = 4097; }), DibError::dimensions},
        {"7 bits a pixel", with([](Shape& s) { s.bit_count = 7; }), DibError::bit_count},
        {"OS/2 with 16 bits", with([](Shape& s) { s.header_size = 12, s.bit_count = 16; }), DibError::bit_count},
        {"RLE8 of 4 bits", with([](Shape& s) { s.compression = BI_RLE8, s.bit_count = 4; }), DibError::bit_count},
        {"masks on 24 bits", with([](Shape& s) { s.compression = BI_BITFIELDS; }), DibError::bit_count},
        {"a top-down RLE8",
         with([](Shape& s) { s.compression = BI_RLE8, s.bit_count = 8, s.height = -2, s.table = {0}; }),
         DibError::compression},
        {"JPEG inside", with([](Shape& s) { s.compression = 4; }), DibError::compression},
        {"masks missing after a 40-byte header",
         with([](Shape& s) { s.compression = BI_BITFIELDS, s.bit_count = 32, s.bits = {1, 2, 3, 4, 5, 6, 7}; }),
         DibError::short_file},
        {"more colours than 8 bits give", with([](Shape& s) { s.bit_count = 8, s.colors_used = 257; }),
         DibError::colors},
        {"a table past the end", with([](Shape& s) { s.bit_count = 8, s.colors_used = 200, s.bits = {}; }),
         DibError::colors},
        {"a 1-bit table the file lacks", with([](Shape& s) { s.bit_count = 1, s.bits = {0}; }), DibError::colors},
        {"one byte of pixels missing", with([](Shape& s) { s.bits.pop_back(); }), DibError::cut_short},
        {"an offset inside the header", with([](Shape& s) { s.offset = 20; }), DibError::cut_short},
        {"an offset past the end", with([](Shape& s) { s.offset = 0xFFFFFFF0u; }), DibError::cut_short},
        {"an image size past the end",
         with([](Shape& s) { s.compression = BI_RLE8, s.bit_count = 8, s.table = {0}, s.colors_used = 1,
                            s.image_size = 17; }),
         DibError::cut_short},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed() is not used here, since it would itself fail the test on the very error the
        // case expects.
        const DibRead r = ParseDIB(c.file);
        EXPECT_EQ(r.error, c.error);
        // An error comes without a picture, so a caller may test either field.
        EXPECT_FALSE(r.dib);
    }
}

// Each header kind read as what it is, each pixel format to the colours it
// means, rows in the order the height says; the colour table counted as the
// header's kind and bits per pixel say.
TEST(DibRead, PixelsOfEveryKind) {
    struct Case {
        const char* name;
        Shape shape;
        std::vector<std::uint32_t> pixels;   // top row first
        // The number of colours is expected both of DIBNumColors and as the length of the palette
        // made from the picture. It is 0 for formats that hold their colours in the pixels.
        std::uint32_t colors;
        // A table entry takes 4 bytes, but 3 after the 12-byte OS/2 header: 256 colours make 768
        // bytes there, where 4 bytes each would make 1024.
        std::size_t palette_bytes;
    };
    // The 12-byte header has no field for the number of colours used, so 8 bits per pixel mean a
    // full table of 256 entries. Entry 0 is green and the rest are black, so pixel bytes of 0 must
    // come out green.
    Shape os2_8;
    os2_8.header_size = 12, os2_8.bit_count = 8, os2_8.table.assign(256, 0x000000);
    os2_8.table[0] = 0x00FF00, os2_8.bits = {0, 0, 0, 0};
    // In the 4-bit case byte 0x21 holds index 2 and then index 1, high half first, giving blue and
    // green. The first RLE8 case runs from the bottom row up: 1,1 is one red pixel; 0,3,2,3,2,0 is
    // three literals, green, blue, green, and a padding byte; 0,0 ends the row; 0,2,2,0 moves two
    // to the right; 2,3 is two blue pixels; 0,1 ends the picture. The two pixels the move skipped
    // stay black.
    std::vector<Case> cases = {
        {"1 bit, bottom-up, rows padded",
         {.width = 3, .height = 2, .bit_count = 1, .table = {0x000000, 0xFFFFFF},
          .bits = {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}},
         {K, W, K, W, K, W}, 2, 8},
        {"4 bits with 3 colours",
         {.width = 2, .height = 1, .bit_count = 4, .colors_used = 3, .table = {0xFF0000, 0x00FF00, 0x0000FF},
          .bits = {0x21, 0, 0, 0}},
         {B, G}, 3, 12},
        {"8 bits, top-down",
         {.width = 1, .height = -2, .bit_count = 8, .colors_used = 2, .table = {0xFF0000, 0x00FF00},
          .bits = {1, 0, 0, 0, 0, 0, 0, 0}},
         {G, R}, 2, 8},
        {"an index past the table is black",
         {.width = 1, .height = 1, .bit_count = 8, .colors_used = 1, .table = {0xFF0000}, .bits = {5, 0, 0, 0}},
         {K}, 1, 4},
        {"24 bits, bottom-up, no table",
         {.width = 2, .height = 2,
          .bits = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}},
         {B, W, R, G}, 0, 0},
        {"24 bits, top-down",
         {.width = 1, .height = -2, .bits = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}},
         {R, B}, 0, 0},
        {"32 bits: the fourth byte is no alpha",
         {.width = 1, .height = 1, .bit_count = 32, .bits = {0x11, 0x22, 0x33, 0x00}},
         {0xFF332211}, 0, 0},
        {"16 bits, 5-5-5",
         {.width = 2, .height = 1, .bit_count = 16, .bits = {0x00, 0x7C, 0x1F, 0x00}},
         {R, B}, 0, 0},
        {"16 bits with 5-6-5 masks after a 40-byte header",
         {.width = 1, .height = 1, .bit_count = 16, .compression = BI_BITFIELDS,
          .masks = {0xF800, 0x07E0, 0x001F}, .bits = {0xE0, 0x07, 0, 0}},
         {G}, 0, 0},
        {"32 bits with masks and alpha in a 124-byte header",
         {.header_size = 124, .width = 1, .height = 1, .bit_count = 32, .compression = BI_BITFIELDS,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, .bits = {0x33, 0x22, 0x11, 0x80}},
         {0x80112233}, 0, 0},
        {"a 108-byte header with 8 bits",
         {.header_size = 108, .width = 1, .height = 1, .bit_count = 8, .colors_used = 2,
          .table = {0x000000, 0x0000FF}, .bits = {1, 0, 0, 0}},
         {B}, 2, 8},
        {"OS/2 with 8 bits has a 768-byte table", os2_8, {G}, 256, 768},
        {"OS/2 with 24 bits", {.header_size = 12, .bits = {0xFF, 0, 0, 0}}, {B}, 0, 0},
        {"the pixels at the file header's offset, past a gap",
         {.width = 1, .height = 1, .bits = {0, 0xFF, 0, 0}, .gap = 6}, {G}, 0, 0},
        {"RLE8: runs, literals, a move and the end",
         {.width = 4, .height = 2, .bit_count = 8, .compression = BI_RLE8, .colors_used = 4,
          .table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
          .bits = {1, 1, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 2, 0, 2, 3, 0, 1}},
         {K, K, B, B, R, G, B, G}, 4, 16},
        {"RLE4: a run of two colours in turn, clipped at the row's end",
         {.width = 3, .height = 1, .bit_count = 4, .compression = BI_RLE4, .colors_used = 3,
          .table = {0x000000, 0xFF0000, 0x00FF00}, .bits = {5, 0x12, 0, 1}},
         {R, G, R}, 3, 12},
        {"RLE8 cut short leaves black",
         {.width = 2, .height = 1, .bit_count = 8, .compression = BI_RLE8, .colors_used = 2,
          .table = {0x000000, 0xFF0000}, .bits = {1, 1, 0}},
         {R, K}, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dib dib = Parsed(bmp::Make(c.shape));
        EXPECT_EQ(DIBNumColors(dib), c.colors);
        EXPECT_EQ(DIBPaletteSize(dib), c.palette_bytes);
        EXPECT_EQ(CreateDIBPalette(dib).size(), c.colors);
        // The cast makes a negative height a huge number, so a top-down picture whose height is
        // stored as -2 must still report 2 here. DIBPixels is then compared as one flat list, top
        // row first.
        EXPECT_EQ(static_cast<std::size_t>(DIBWidth(dib)) * static_cast<std::size_t>(DIBHeight(dib)),
                  c.pixels.size());
        EXPECT_EQ(DIBPixels(dib), c.pixels);
    }
}

TEST(DibRead, FromStreamsAndFiles) {
    const Bytes file = bmp::Make({.width = 1, .height = 1, .bits = {0, 0, 0xFF, 0}});
    // The stream reader gets the same bytes as ParseDIB would, so the one red pixel, stored as 0,
    // 0, FF, has to come back the same way.
    std::istringstream in(bmp::Text(file));
    const DibRead r = ReadDIBFile(in);
    ASSERT_TRUE(r.dib);
    EXPECT_EQ(DIBPixels(*r.dib), std::vector<std::uint32_t>{R});
    // A file that cannot be opened gives an empty optional and not an exception.
    EXPECT_FALSE(LoadDIBFile("/nonexistent/x.bmp"));
    // The program's own start-up picture.
    const std::optional<Dib> splash = LoadDIBFile(std::string(OV_SOURCE_LIB_DIR) + "/opic1.bmp");
    // Stops the test before the empty optional is dereferenced below.
    ASSERT_TRUE(splash);
    EXPECT_EQ(DIBWidth(*splash), 360);
    EXPECT_EQ(DIBHeight(*splash), 160);
}

// Calls PaintDIB from inside the window's paint event, where a NativePainter exists, and keeps its
// result for the test to look at. The picture is borrowed and must outlive the painting.
struct DibPainter : NativeEvents {
    void on_paint(NativePainter& painter) override { rows = PaintDIB(painter, dest, *dib, src); }
    const Dib* dib = nullptr;
    NativeRect dest, src;
    // Starts at -1, which no case expects, so a first painting that never reached on_paint differs
    // from one that painted 0 rows.
    int rows = -1;
};

// Painting at the picture's own size hands over its pixels as they are;
// any other size stretches each pixel over the cells it covers.
TEST(DibPaint, OwnSizeUnstretchedOtherSizesStretched) {
    NativeFake fake;
    // 2 x 2: top row R G, bottom row B W.
    const Dib dib = Parsed(bmp::Make(
        {.width = 2, .height = 2, .bits = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}}));
    NativeCreate p;
    p.kind = NativeKind::item;
    const NativeWnd w = fake.create(p);
    DibPainter painter;
    painter.dib = &dib;
    // The painter has to be attached before the first paint; the loop then changes only its
    // rectangles.
    fake.set_events(w, &painter);
    struct Case {
        const char* name;
        // Rectangles are left, top, right, bottom: {3, 4, 5, 6} is 2 by 2 at 3,4. The source {1,
        // 0, 2, 2} is the right column, green over white, and over a height of 4 each of its
        // pixels covers two rows.
        NativeRect dest, src;
        const char* at;   // where the image goes; none: nothing painted
        // Its height is also the number of rows PaintDIB should return, 0 when nothing is painted.
        NativeSize size;
        std::vector<std::uint32_t> pixels;
    };
    const std::vector<Case> cases = {
        {"own size", {3, 4, 5, 6}, {0, 0, 2, 2}, "3,4", {2, 2}, {R, G, B, W}},
        {"twice as large", {0, 0, 4, 4}, {0, 0, 2, 2}, "0,0", {4, 4},
         {R, R, G, G, R, R, G, G, B, B, W, W, B, B, W, W}},
        {"the right column, twice as high", {0, 0, 1, 4}, {1, 0, 2, 2}, "0,0", {1, 4}, {G, G, W, W}},
        {"an empty rectangle", {0, 0, 0, 5}, {0, 0, 2, 2}, nullptr, {}, {}},
        {"a source outside the picture", {0, 0, 2, 2}, {1, 1, 3, 3}, nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        painter.dest = c.dest, painter.src = c.src;
        // Each painting makes an image of its own and frees it.
        const NativeImage next = fake.image_from_argb(&R, 1, 1) + 1;
        // The 1 by 1 image made just before uses up one handle, and the fake's handles count up by
        // one, so the image PaintDIB makes has the next number. The paint log is then expected to
        // hold that one image and its place, or nothing.
        const std::vector<std::string> want =
            c.at ? std::vector<std::string>{"image " + std::to_string(next) + " " + c.at} : std::vector<std::string>{};
        EXPECT_EQ(fake.paint(w), want);
        EXPECT_EQ(painter.rows, c.size.cy);
        // When nothing is painted there is no image under that handle, and at() would throw.
        if (!c.at) continue;
        EXPECT_EQ(fake.argb_pixels.at(next), c.pixels);
        // The fake keeps the pixels of an image after it is freed, which is why they can be
        // compared while the handle itself must be gone.
        EXPECT_FALSE(fake.images.contains(next));
    }
}

// A file written back is read again with the same pixels, its header's
// image size and pixel offset set; another program takes it as a bitmap of
// the same kind.
TEST(DibSave, WrittenFilesReadBack) {
    ScratchDir dir;
    Shape rle{.width = 4, .height = 2, .bit_count = 8, .compression = BI_RLE8, .colors_used = 4,
             .table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
             .bits = {1, 1, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 2, 0, 2, 3, 0, 1}};
    // Two rows of three 24-bit pixels, each 9 bytes padded to 12. Only the first pixel is red and
    // the rest are grey, so a saved file that lost its top-down order would show grey at the top
    // left.
    Bytes top_red(24, 0x40);
    top_red[0] = top_red[1] = 0, top_red[2] = 0xFF;
    struct Case {
        const char* name;
        Shape shape;
        // The offset is 14 for the file header, plus the header, masks and table: 14 + 40 + 8 = 62
        // for two colours, 54 + 12 = 66 for three masks, 14 + 124 = 138 for the long header. The
        // gap of 10 bytes in the second case is not written back, or its offset would be 72.
        std::uint32_t image_size, offset;
        const char* identify;   // what ImageMagick reads: the size and the top left pixel
    };
    const std::vector<Case> cases = {
        {"24 bits, top-down", {.width = 3, .height = -2, .bits = top_red}, 24, 54, "3 2 srgb(255,0,0)"},
        {"8 bits past a gap",
         {.width = 2, .height = 2, .bit_count = 8, .colors_used = 2, .table = {0xFF0000, 0x0000FF},
          .bits = {0, 1, 0, 0, 1, 0, 0, 0}, .gap = 10},
         8, 62, "2 2 srgb(0,0,255)"},
        {"16 bits with masks after the header",
         {.width = 1, .height = 1, .bit_count = 16, .compression = BI_BITFIELDS,
          .masks = {0xF800, 0x07E0, 0x001F}, .bits = {0xE0, 0x07, 0, 0}},
         4, 66, "1 1 srgb(0,255,0)"},
        {"RLE8 stays compressed", rle, 18, 70, "4 2 srgb(0,0,0)"},
        {"a 124-byte header with alpha",
         {.header_size = 124, .width = 1, .height = 1, .bit_count = 32, .compression = BI_BITFIELDS,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, .bits = {0x33, 0x22, 0x11, 0x80}},
         4, 138, "1 1 srgba(17,34,51,0.501961)"},
    };
    const std::string identify = find_tool("identify");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dib dib = Parsed(bmp::Make(c.shape));
        std::ostringstream out;
        ASSERT_TRUE(SaveDIB(dib, out));
        const std::string text = out.str();
        const Bytes saved(text.begin(), text.end());
        // Both headers together, 14 + 40 bytes, must be there before at32 indexes into them.
        ASSERT_GE(saved.size(), 54u);
        // Bitmap headers are little-endian, so the four bytes are put together lowest first,
        // whatever the machine's own order.
        auto at32 = [&](std::size_t i) {
            return static_cast<std::uint32_t>(saved[i] | saved[i + 1] << 8 | saved[i + 2] << 16 | saved[i + 3] << 24);
        };
        // Bytes 2 and 10 of the file header are the file's size and the pixel offset; byte 20 of
        // the header after it is the image size.
        EXPECT_EQ(at32(2), saved.size());
        EXPECT_EQ(at32(10), c.offset);
        EXPECT_EQ(at32(14 + 20), c.image_size);
        EXPECT_EQ(DIBPixels(Parsed(saved)), DIBPixels(dib));
        // Without the outside program the checks above still count, and just the second opinion is
        // left out.
        if (identify.empty()) continue;
        const std::string path = dir.write("saved.bmp", text);
        const ToolRun run = run_tool({identify, "-format", "%w %h %[pixel:p{0,0}]", path}, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, c.identify);
    }
    // An OS/2 header is not written; a failing stream is a failure.
    std::ostringstream os2;
    EXPECT_FALSE(SaveDIB(Parsed(bmp::Make({.header_size = 12, .bits = {0, 0, 0, 0}})), os2));
    // No file was opened on this stream, so writing to it fails without touching the disk.
    std::ofstream closed;
    EXPECT_FALSE(SaveDIB(Parsed(bmp::Make({.bits = {0, 0, 0, 0}})), closed));
}

}  // namespace
