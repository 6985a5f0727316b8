/*
 * Checks the string-vector helpers: splitting, quoting, comparing, finding, joining, inserting and
 * unquoting. Most tests run a table of cases through one helper and compare the whole result, so a
 * failure shows up as a wrong vector or string. The helpers that change their argument also return
 * a count, and both are checked.
 */
#include "general/strvec.h"

#include <gtest/gtest.h>

namespace {

// A separator ends the piece before it, and nothing is added for an empty rest: "a,," gives "a"
// and "", and "," gives a single "". With collapse set, empty pieces are dropped wherever they
// stand.
TEST(StrVec, SplitAtSeparators) {
    struct Case {
        const char* text;
        const char* seps;
        bool collapse;
        strvec want;
    };
    const Case cases[] = {
        {"a,,b", ",", false, {"a", "", "b"}},
        {"a,,b", ",", true, {"a", "b"}},
        {",a", ",", false, {"", "a"}},
        {",a", ",", true, {"a"}},
        {"a,", ",", false, {"a"}},
        {"a,,", ",", false, {"a", ""}},
        {",", ",", false, {""}},
        {",,a,,", ",", true, {"a"}},
        {"", ",", false, {}},
        {",,,", ",", true, {}},
        {"a b\tc", " \t", false, {"a", "b", "c"}},
        {"abc", "", false, {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vec_split(c.text, c.seps, c.collapse), c.want)
            << '"' << c.text << "\" collapse " << c.collapse;
    }
}

TEST(StrVec, QuoteVecEscapesTheSetAndJoinsWithBlanks) {
    struct Case {
        strvec v;
        const char* set;  // null: the default set
        const char* want;
    };
    const Case cases[] = {
        {{"it's", "a b"}, nullptr, "it\\'s a\\ b"},
        {{"$x", "\"q\"", "tab\there", "line\nend"},
         nullptr,
         "\\$x \\\"q\\\" tab\\\there line\\\nend"},
        {{"back\\slash"}, nullptr, "back\\\\slash"},
        {{}, nullptr, ""},
        {{"", ""}, nullptr, " "},
        // Without a backslash in the set, one already in the entry counts.
        {{"a$b", "\\$x", "$y"}, "$", "a\\$b \\$x \\$y"},
        {{"\\$x"}, "$\\", "\\\\\\$x"},
    };
    for (const Case& c : cases) {
        // The one-argument call is the only way to reach the default set, so a null set selects it
        // instead of being passed on.
        std::string got = c.set ? quote_vec(c.v, c.set) : quote_vec(c.v);
        EXPECT_EQ(got, c.want);
    }
}

TEST(StrVec, CompareOrdersByEntriesThenLength) {
    struct Case {
        strvec v, w;
        int sign;
    };
    const Case cases[] = {
        {{}, {}, 0},
        {{}, {""}, -1},
        {{"a"}, {"a", "b"}, -1},
        {{"a", "b"}, {"a", "b"}, 0},
        {{"b"}, {"a", "z"}, 1},
        {{"a", "c"}, {"a", "b"}, 1},
        {{"a\xe9"}, {"a~"}, 1},  // bytes compare unsigned, as strcmp does
    };
    for (const Case& c : cases) {
        int r = vec_compare(c.v, c.w);
        // Only the sign of the result is fixed, so it is reduced to -1, 0 or 1; swapping the
        // operands must then give the negated sign.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        int back = vec_compare(c.w, c.v);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
    strvec same = {"x"};
    EXPECT_EQ(vec_compare(same, same), 0);
}

TEST(StrVec, FindJoinAndInsert) {
    strvec v = {"a", "b", "a"};
    EXPECT_EQ(vec_find(v, "a"), 0u);
    EXPECT_EQ(vec_find(v, "b"), 1u);
    EXPECT_EQ(vec_find(v, "c"), std::nullopt);
    EXPECT_EQ(vec_find({}, ""), std::nullopt);

    EXPECT_EQ(vec_join(v), "aba");
    EXPECT_EQ(vec_join(v, ", "), "a, b, a");
    EXPECT_EQ(vec_join({}, ", "), "");

    struct Case {
        size_t index;
        strvec want;
    };
    const Case cases[] = {
        {0, {"x", "y", "1", "2"}},
        {1, {"1", "x", "y", "2"}},
        {2, {"1", "2", "x", "y"}},
    };
    for (const Case& c : cases) {
        // Built anew for each case because vec_insert changes it in place; the returned 4 is the
        // new size, two old entries plus two inserted.
        strvec target = {"1", "2"};
        EXPECT_EQ(vec_insert(target, {"x", "y"}, c.index), 4u);
        EXPECT_EQ(target, c.want);
    }
    strvec target = {"1"};
    EXPECT_EQ(vec_append(target, {"2", "3"}), 3u);
    EXPECT_EQ(target, (strvec{"1", "2", "3"}));
}

// The closing quote goes only if it equals the opening one, so 'ab" keeps its last character. One
// quote is taken from each end at most: "x"" becomes x". The return value counts the entries,
// changed or not.
TEST(StrVec, UnquoteRemovesAnOpeningQuoteAndItsMatchAtTheEnd) {
    strvec v = {"'abc'", "\"abc", "'ab\"", "plain", "\"", "''", "a'b'", "\"x\"\""};
    EXPECT_EQ(vec_unquote(v), 8u);
    EXPECT_EQ(v, (strvec{"abc", "abc", "ab\"", "plain", "", "", "a'b'", "x\""}));
}

}  // namespace
