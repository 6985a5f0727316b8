/*
 * Wraps a small data fork in Mac container formats, with the Python packer or as a header built by
 * hand, and checks what unwrap_mac_file makes of it. Success means that the data fork stands in
 * the same directory under its cleaned Mac name and the wrapper is gone; refusal means that the
 * directory is as it was. The tests therefore look at the directory as well as at the returned
 * path. Extensions come from the type table in attach.typ, whose path has to be set before a
 * lookup.
 */
#include "msgs/mime/mac_files.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/init.h"
#include "shell/msgout.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// Sorted because readdir promises no order. A directory that can't be opened gives an empty list.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class MacFiles : public ::testing::Test {
protected:
    // A skip here keeps the test bodies from running, so they may take python_ and the two fork
    // files as present.
    void SetUp() override {
        python_ = find_tool("python3");
        if (python_.empty()) GTEST_SKIP() << "python3 is not installed";
        init_state().attach_types_path = std::string(OV_SOURCE_LIB_DIR) + "/attach.typ";
        data_ = fixtures_.write("data", "ten bytes!");
        resource_ = fixtures_.write("resource", "the resource fork, dropped");
    }
    // Packs a file with the Python packer into the box directory as `as`.
    std::string pack(const std::vector<std::string>& args, const std::string& as) {
        // args must hold at least the format and the Mac name; what follows them goes to the
        // packer after the output path.
        const std::string out = box_.path() + "/" + as;
        std::vector<std::string> argv{python_, std::string(OV_TEST_DATA_DIR) + "/mac/mac_pack.py",
                                      args[0], args[1],
                                      data_,   resource_,
                                      out};
        argv.insert(argv.end(), args.begin() + 2, args.end());
        EXPECT_EQ(run_tool(argv, "").status, 0);
        return out;
    }

    GuiFake gui_;
    ScratchDir fixtures_;
    // Kept apart from the fixtures, so that a listing shows only the wrapper and what came out of
    // it.
    ScratchDir box_;
    std::string python_, data_, resource_;
};

TEST_F(MacFiles, WrappersUnwrapToTheirDataForkUnderTheRealName) {
    struct Case {
        std::vector<std::string> pack;
        const char* name;  // null: not unwrapped
    };
    // The extension comes from the type code and is added only to a name without one: "Picture"
    // with GIFf gains ".gif", "notes.text" stays. Slashes and a leading dot become "_", so
    // "../../escape" turns into "_._.._escape" and stays in the box. A wrapper without a name, or
    // an AppleDouble file, is left alone.
    const Case cases[] = {
        {{"macbinary", "Read Me"}, "Read Me.txt"},
        {{"macbinary", "Picture", "GIFf", "8BIM"}, "Picture.gif"},
        {{"macbinary", "notes.text", "TEXT", "ttxt"}, "notes.text"},
        {{"macbinary", "Untyped", "ZZZZ", "zzzz"}, "Untyped"},
        {{"macbinary", "../../escape"}, "_._.._escape"},
        {{"applesingle", "Report"}, "Report"},
        {{"applesingle", "Old style", "--version", "1"}, "Old style"},
        {{"applesingle", ".hidden"}, "_hidden"},
        {{"applesingle", "Nameless", "--no-name"}, nullptr},
        {{"appledouble", "Double"}, nullptr},
    };
    for (const Case& c : cases) {
        const std::string wrapped = pack(c.pack, "decoded.bin");
        const std::optional<std::string> got = unwrap_mac_file(wrapped);
        const std::string what = c.pack[0] + " " + c.pack[1];
        if (!c.name) {
            EXPECT_FALSE(got) << what;
            EXPECT_EQ(entries(box_.path()), std::vector<std::string>{"decoded.bin"}) << what;
        } else {
            ASSERT_TRUE(got) << what;
            EXPECT_EQ(*got, box_.path() + "/" + c.name) << what;
            EXPECT_EQ(ScratchDir::read(*got), "ten bytes!") << what;
            EXPECT_EQ(entries(box_.path()), std::vector<std::string>{c.name}) << what;
        }
        // Emptied after each case, since the next one expects to find a single entry.
        for (const std::string& e : entries(box_.path()))
            std::remove((box_.path() + "/" + e).c_str());
    }
}

TEST_F(MacFiles, OtherFilesAndBrokenHeadersStay) {
    struct Case {
        std::string bytes;
        const char* what;
    };
    // A MacBinary header is 128 bytes: byte 1 is the length of the name, which starts at byte 2,
    // and byte 86 is the low byte of the data fork's length. The 16 bytes after the header hold
    // the 10 of data.
    std::string mb(128 + 16, '\0');
    mb[1] = 4;
    mb.replace(2, 4, "name");
    mb[86] = 10;
    // Each broken header differs from the good one in a single byte, so a refusal can be laid to
    // that byte. Names of 1 to 63 characters are allowed, hence the tries with 64 and 0.
    std::string bad74 = mb;
    bad74[74] = 1;
    std::string bad82 = mb;
    bad82[82] = 1;
    std::string long_name = mb;
    long_name[1] = 64;
    std::string no_name = mb;
    no_name[1] = 0;
    const Case cases[] = {
        {"just text\n", "plain text"},
        {std::string("\0\x05\x16\0\0\x02\0\0", 8), "AppleSingle shorter than its header"},
        {bad74, "MacBinary with byte 74 set"},
        {bad82, "MacBinary with byte 82 set"},
        {long_name, "MacBinary name of 64"},
        {no_name, "MacBinary name of 0"},
    };
    for (const Case& c : cases) {
        const std::string path = box_.write("decoded.bin", c.bytes);
        EXPECT_FALSE(unwrap_mac_file(path)) << c.what;
        EXPECT_EQ(ScratchDir::read(path), c.bytes) << c.what;
        EXPECT_EQ(entries(box_.path()).size(), 1u) << c.what;
    }
    // If the base header were itself refused, the cases above would prove nothing.
    EXPECT_TRUE(unwrap_mac_file(box_.write("good.bin", mb))) << "the well-formed header itself";
}

TEST_F(MacFiles, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    // Static, so that the reader below can see it without a capture and the answer can change
    // between the two calls.
    static const char* answer = "no";
    const line_reader_fn before = msgout_set_line_reader([](const char*, std::string& line) {
        line = answer;
        return true;
    });
    const std::string mine = box_.write("Report", "my own report");
    const std::string wrapped = pack({"applesingle", "Report"}, "decoded.bin");
    // A refusal gives no path and leaves both files, which is why the same wrapper can be tried
    // again with "yes".
    EXPECT_FALSE(unwrap_mac_file(wrapped));
    EXPECT_EQ(ScratchDir::read(mine), "my own report");
    EXPECT_NE(ScratchDir::read(wrapped), "") << "the decoded file as it was";
    answer = "yes";
    EXPECT_EQ(unwrap_mac_file(wrapped), mine);
    EXPECT_EQ(ScratchDir::read(mine), "ten bytes!");
    msgout_set_line_reader(before);
}

// The extension is the first three characters of the quoted word, so "text" gives "tex"; a line
// without a closed pair of quotes gives none. The lookup key is a four-character type, padded with
// a space as in "PDF ", then a slash and the creator.
TEST(MacTypes, ExtensionLines) {
    EXPECT_EQ(extension_from_typ_line("MACTYPE TEXT/ttxt \"text\" x"), "tex");
    EXPECT_EQ(extension_from_typ_line("no quotes here"), std::nullopt);
    EXPECT_EQ(extension_from_typ_line("one \"quote"), std::nullopt);
    init_state().attach_types_path = std::string(OV_SOURCE_LIB_DIR) + "/attach.typ";
    EXPECT_EQ(mac_type_extension("PDF /CARO"), "pdf");
    EXPECT_EQ(mac_type_extension(""), std::nullopt);
}

}  // namespace
