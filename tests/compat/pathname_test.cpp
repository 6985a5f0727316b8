// Path names: one separator, bytes compared as they are.
#include "compat/pathname.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/outside_tool.h"

namespace {

TEST(Pathname, NormalizeJoinsSeparatorsAndKeepsEverythingElse) {
    struct Case {
        const char* what;
        const char* in;
        const char* out;
    };
    // Only runs of slashes shrink. "a/.." has to stay, because taking it out of the text would
    // name another place where "a" is a symbolic link.
    const Case cases[] = {
        {"a doubled slash", "a//b", "a/b"},
        {"runs at both ends", "///a///b///", "/a/b/"},
        {"case and backslashes stay", "C:\\Users\\ME\\\\x", "C:\\Users\\ME\\\\x"},
        {"dot components stay", "./a/../b", "./a/../b"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(normalize_path(c.in), c.out);
    }
}

TEST(Pathname, PathsCompareByteForByte) {
    struct Case {
        const char* what;
        std::string a, b;
        int cmp;
    };
    // The results are exactly -1, 0 or 1, so the swapped call can be checked by negation. Bytes
    // compare unsigned: 0xE9 is 233 and sorts above "z" at 122, where a signed char would make it
    // -23 and sort it below.
    const Case cases[] = {
        {"equal", "/a/b", "/a/b", 0},
        {"case counts", "/A/b", "/a/b", -1},
        {"backslash is no slash", "a\\b", "a/b", 1},
        {"a byte above 127 sorts high", "a\xe9", "az", 1},
        {"a prefix sorts first", "/a", "/a/b", -1},
        {"a NUL byte counts", std::string("a\0b", 3), std::string("a\0c", 3), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(path_cmp(c.a, c.b), c.cmp);
        EXPECT_EQ(path_cmp(c.b, c.a), -c.cmp);
    }
    // The first four bytes, "/a/b", agree and the fifth differs; a count of 0 compares nothing.
    EXPECT_EQ(path_ncmp("/a/bX", "/a/bY", 4), 0);
    EXPECT_EQ(path_ncmp("/a/bX", "/a/bY", 5), -1);
    EXPECT_EQ(path_ncmp("x", "y", 0), 0);
}

TEST(Pathname, OnlyASlashMakesAPathAbsolute) {
    EXPECT_TRUE(is_absolute_path("/"));
    EXPECT_TRUE(is_absolute_path("/x"));
    EXPECT_FALSE(is_absolute_path("x/y"));
    EXPECT_FALSE(is_absolute_path("\\x"));
    EXPECT_FALSE(is_absolute_path("c:/x"));
    EXPECT_FALSE(is_absolute_path(""));
}

TEST(Pathname, FullPathResolvesLinksAndDots) {
    ScratchDir dir;
    const std::string real = dir.write("B.TXT", "x");
    const std::string link = dir.path() + "/link";
    ASSERT_EQ(symlink("B.TXT", link.c_str()), 0);
    // The scratch directory's path may itself run through a link, so the expected paths start from
    // its resolved form.
    const std::optional<std::string> base = full_path(dir.path());
    ASSERT_TRUE(base.has_value());
    // A missing directory before ".." fails the whole path, though shortening the text would have
    // reached the link.
    EXPECT_EQ(full_path(dir.path() + "/./sub/../link"), std::nullopt);  // no "sub"
    EXPECT_EQ(full_path(dir.path() + "/link"), *base + "/B.TXT");
    EXPECT_EQ(full_path(dir.path() + "//.//B.TXT"), *base + "/B.TXT");
    errno = 0;
    EXPECT_EQ(full_path(dir.path() + "/missing"), std::nullopt);
    EXPECT_EQ(errno, ENOENT);
    // Cut at the NUL, this would be "/", which exists.
    EXPECT_EQ(full_path(std::string("/\0x", 3)), std::nullopt);
}

}  // namespace
