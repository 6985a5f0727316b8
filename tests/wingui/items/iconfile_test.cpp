// Icon files as button images: one image read whole; every other file
// refused with a report that names the file and what failed; and the named
// images: files, the program's own drawings, the theme.
#include "wingui/items/iconfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/init.h"
#include "support/gui_fake.h"
#include "support/native/native_fake.h"
#include "wingui/items/images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// An icon file: its header, `count` directory entries that all point at
// one image of `size` bytes at `offset` (0: just after the entries), and
// `payload` bytes of image data.
Bytes Icon(unsigned count, std::uint32_t size, std::uint32_t offset = 0, std::size_t payload = 0,
           unsigned type = 1) {
    Bytes b;
    put16(b, 0);
    put16(b, type);
    put16(b, count);
    if (offset == 0) offset = 6 + 16 * count;
    for (unsigned i = 0; i < count; ++i) {
        b.insert(b.end(), {32, 32, 0, 0});
        put16(b, 1);
        put16(b, 32);
        put32(b, size);
        put32(b, offset);
    }
    for (std::size_t i = 0; i < payload; ++i) b.push_back(static_cast<std::uint8_t>(i * 7));
    return b;
}

std::string Write(const std::string& name, const Bytes& b) {
    const std::string path = std::string(std::getenv("TMPDIR")) + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
    return path;
}

class IconFile : public ::testing::Test {
protected:
    std::string Said() {
        std::string s = gui.rec().printed;
        for (const auto& box : gui.rec().boxes) s += box.text;
        gui.rec().printed.clear();
        gui.rec().boxes.clear();
        return s;
    }
    GuiFake gui;
};

TEST_F(IconFile, OneImageIsReadWhole) {
    const std::string path = Write("one.ico", Icon(1, 40, 0, 40));
    const std::optional<IconFileImage> img = LoadIconFileImage(path);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 32);
    EXPECT_EQ(img->height, 32);
    EXPECT_EQ(img->bit_count, 32);
    ASSERT_EQ(img->data.size(), 40u);
    EXPECT_EQ(img->data[3], 21);
    EXPECT_EQ(Said(), "");
}

// Fault: each refusal says what failed, naming the file.
TEST_F(IconFile, RefusalsSayWhatFailed) {
    struct Case {
        const char* name;
        Bytes bytes;
        IconFileError error;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"two.ico", Icon(2, 40, 0, 40), IconFileError::count, "holds 2 images"},
        {"none.ico", Icon(0, 40, 0, 40), IconFileError::count, "holds 0 images"},
        {"cut.ico", Bytes{0, 0, 1}, IconFileError::short_header, "cut short"},
        {"entry.ico", Bytes{0, 0, 1, 0, 1, 0, 32, 32}, IconFileError::short_header, "cut short"},
        {"cursor.ico", Icon(1, 40, 0, 40, 2), IconFileError::not_icon, "is not an icon file"},
        {"empty.ico", Icon(1, 0, 0, 40), IconFileError::empty, "is empty"},
        {"huge.ico", Icon(1, kIconImageMax + 1, 0, 10), IconFileError::too_large, "1048577 bytes long"},
        {"past.ico", Icon(1, 40, 0, 39), IconFileError::out_of_file, "past the end"},
        {"far.ico", Icon(1, 40, 0xFFFFFFF0u, 40), IconFileError::out_of_file, "past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(std::string(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(ReadIconFileImage(in).error, c.error);
        const std::string path = Write(c.name, c.bytes);
        EXPECT_FALSE(LoadIconFileImage(path));
        const std::string said = Said();
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    EXPECT_FALSE(LoadIconFileImage("/nonexistent/x.ico"));
    EXPECT_NE(Said().find("Cannot open the icon file /nonexistent/x.ico"), std::string::npos);
}

class NamedImages : public IconFile {
protected:
    NativeFake fake;
};

// A name with "." is a file (an icon file of two images refused); a plain
// name the program's own drawing (its picture where the drawing does not
// load), else the theme's; a name with "/" never leaves the icon folder.
TEST_F(NamedImages, FileOwnDrawingOrTheme) {
    init_state().library_dir = OV_SOURCE_LIB_DIR;
    auto path_of = [&](NativeImage img) { return img ? fake.images.at(img).path : std::string("(none)"); };
    const std::string lib = std::string(OV_SOURCE_LIB_DIR) + "/icons/";
    EXPECT_EQ(path_of(LoadNamedImage("md_next", {24, 24})), lib + "md_next.svg");
    EXPECT_EQ(fake.images.rbegin()->second.size, (NativeSize{24, 24}));
    EXPECT_EQ(path_of(LoadNamedImage(lib + "save.png")), lib + "save.png");
    EXPECT_EQ(path_of(LoadNamedImage("../icons/next")), "(none)");
    EXPECT_EQ(path_of(LoadNamedImage("")), "(none)");
    EXPECT_EQ(path_of(LoadNamedImage("no_such_image")), "(none)");
    const std::string two = Write("two.ICO", Icon(2, 40, 0, 40));
    EXPECT_EQ(path_of(LoadNamedImage(two)), "(none)");
    EXPECT_NE(Said().find("holds 2 images"), std::string::npos);
    const std::string one = Write("one.ico", Icon(1, 40, 0, 40));
    EXPECT_EQ(path_of(LoadNamedImage(one)), one);
}

}  // namespace
