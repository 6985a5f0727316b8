#include "syncstore/opop_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(OpopRanges, SetsTravelAsAscendingRanges) {
    struct Case {
        std::vector<int> set;
        int offset;
        const char* text;
    } cases[] = {
        {{0, 1, 2, 4}, 1, "1-3,5"},
        {{5}, 0, "5"},
        {{0, 1, 3, 4, 6}, 0, "0-1,3-4,6"},
        {{-3, -1, 0, 1}, 1, "0-2"},  // members below -offset are passed over
        {{}, 1, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        ranges_from_set(c.set, out, c.offset);
        EXPECT_EQ(out, c.text);
        if (c.set.empty() || c.set.front() + c.offset < 0) continue;
        std::vector<int> back;
        ASSERT_TRUE(set_from_ranges(out, back, c.offset)) << out;
        EXPECT_EQ(back, c.set) << out;
    }
}

TEST(OpopRanges, ReceivedRangesAreCheckedBeforeTheyAreBelieved) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<int> set;
    } cases[] = {
        {"2-3", true, {1, 2}},
        {"3,1,1-2", true, {0, 1, 2}},  // out of order and repeated: sorted, once each
        {"", true, {}},
        {"x", false, {}},
        {"3-1", false, {}},
        {"1-99999999999", false, {}},  // no maildrop holds that many: no huge loop
        {"1,,2", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> set;
        EXPECT_EQ(set_from_ranges(c.text, set, 1), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(set, c.set) << c.text;
        }
    }
}

// A short answer naming huge, repeated ranges costs what the folder holds,
// not what the ranges span.
TEST(OpopRanges, RepeatedHugeRangesCostOnlyTheMembersKept) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += (i ? "," : "") + std::string("1-16000000");
    std::vector<int> set;
    ASSERT_TRUE(set_from_ranges(text, set, 1, 0, 9));
    EXPECT_EQ(set, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
