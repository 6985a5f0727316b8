#include "general/catalog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Writes `text` as a catalogue file and loads it.
bool load_text(const std::string& text, std::string& error) {
    // Test programs run side by side: the file name is this process's own.
    std::string path = testing::TempDir() + "catalog_test." + std::to_string(getpid()) + ".cat";
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    bool ok = catalog_load(path, error);
    std::remove(path.c_str());
    return ok;
}

struct EntryCase {
    const char* name;
    const char* file;
    bool accepted;
    int id;             // looked up when accepted
    const char* text;   // its text
};

class CatalogueEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CatalogueEntry, IsReadOrRefused) {
    const EntryCase& c = GetParam();
    const std::string before = CATMSG(26596);
    std::string error;
    EXPECT_EQ(load_text(c.file, error), c.accepted) << error;
    if (c.accepted) {
        EXPECT_STREQ(win_catlookup(c.id, "t.cpp", 1), c.text);
    } else {
        // A refused file replaces nothing.
        EXPECT_NE(error.find("malformed catalogue entry"), std::string::npos) << error;
        EXPECT_EQ(CATMSG(26596), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CatalogueEntry,
    ::testing::Values(
        EntryCase{"PlainEntry", "# comment\n\n42\thello\n", true, 42, "hello"},
        EntryCase{"EscapesAndCrLf", "7\ta\\tb\\nc\\\\d\r\n", true, 7, "a\tb\nc\\d"},
        EntryCase{"LargestNumber", "65535\ttop\n", true, 65535, "top"},
        EntryCase{"NumberTooLarge", "65536\tx\n", false, 0, nullptr},
        // Far beyond the range of an int: refused, without overflow.
        EntryCase{"NumberOfManyDigits", "99999999999999999999999\tx\n", false, 0, nullptr},
        EntryCase{"NoTab", "12 x\n", false, 0, nullptr},
        EntryCase{"NotANumber", "1a\tx\n", false, 0, nullptr},
        EntryCase{"NoNumber", "\tx\n", false, 0, nullptr}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

}  // namespace
