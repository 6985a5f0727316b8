// Directory listings.
#include "compat/dirlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "support/outside_tool.h"

namespace {

// A directory is read in no fixed order, so the names are sorted before they are compared. The
// sort goes by byte value, which puts "B.TXT" before the lower-case names.
TEST(DirList, NamesComeBackAsTheyAreOnDisk) {
    ScratchDir dir;
    dir.write("B.TXT", "");
    dir.write("b.txt", "");
    dir.write("a\\b c", "");
    std::optional<DirListing> l = open_listing(dir.path());
    ASSERT_TRUE(l.has_value());
    std::vector<std::string> names = l->names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "B.TXT", "a\\b c", "b.txt"}));
}

TEST(DirList, ReadSeekAndTellWalkTheListing) {
    ScratchDir dir;
    dir.write("one", "");
    std::optional<DirListing> l = open_listing(dir.path());
    ASSERT_TRUE(l.has_value());
    // The one file, "." and ".." make three names, so position 3 is the end.
    ASSERT_EQ(l->names.size(), 3u);
    std::vector<std::string> seen;
    while (const std::string* n = read_listing(*l)) seen.push_back(*n);
    EXPECT_EQ(seen, l->names);
    EXPECT_EQ(tell_listing(*l), 3);
    EXPECT_EQ(read_listing(*l), nullptr);
    seek_listing(*l, 1);
    EXPECT_EQ(tell_listing(*l), 1);
    EXPECT_EQ(*read_listing(*l), l->names[1]);
    // The read at position 1 moved on to 2, and a negative seek leaves it there; 99 is brought
    // down to 3.
    seek_listing(*l, -4);  // nothing
    EXPECT_EQ(tell_listing(*l), 2);
    seek_listing(*l, 99);
    EXPECT_EQ(tell_listing(*l), 3);
    EXPECT_EQ(read_listing(*l), nullptr);
}

TEST(DirList, OnlyDirectoriesList) {
    ScratchDir dir;
    const std::string file = dir.write("plain", "x");
    struct Case {
        const char* what;
        std::string path;
        int error;
    };
    // The explicit length 2 keeps the NUL in the path. Cut at the NUL, it would name the scratch
    // directory itself and list it.
    const Case cases[] = {
        {"a plain file", file, ENOTDIR},
        {"nothing there", dir.path() + "/missing", ENOENT},
        {"a NUL in the name", dir.path() + std::string("\0x", 2), ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errno = 0;
        EXPECT_FALSE(open_listing(c.path).has_value());
        EXPECT_EQ(errno, c.error);
    }
}

}  // namespace
