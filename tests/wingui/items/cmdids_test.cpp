// The command ids of script-defined items: the range, the order ids are
// handed out in, and their reuse once the range was used up.
#include "wingui/items/cmdids.h"

#include <gtest/gtest.h>

namespace {

void routine(void*, ItemFrame&) {}
void other_routine(void*, ItemFrame&) {}

TEST(CommandIds, IdsRiseThroughTheRangeThenReuseTheLowestFreed) {
    CommandIdTable t;
    int data = 0;
    std::vector<int> ids;
    for (int i = 0; i < COMMAND_ID_END - COMMAND_ID_FIRST; ++i) ids.push_back(t.Allocate(routine, &data));
    EXPECT_EQ(ids.front(), 1100);
    EXPECT_EQ(ids.back(), 2499);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(t.Allocate(routine, &data), -1);
    ASSERT_NE(t.Free(1234), nullptr);
    ASSERT_NE(t.Free(2000), nullptr);
    EXPECT_EQ(t.Allocate(other_routine, nullptr), 1234);
    EXPECT_EQ(t.Allocate(routine, nullptr), 2000);
    EXPECT_EQ(t.Allocate(routine, nullptr), -1);
}

TEST(CommandIds, FindAnswersOnlyAllocatedIds) {
    CommandIdTable t;
    int data = 0;
    const int id = t.Allocate(routine, &data);
    struct Case {
        int id;
        bool found;
    };
    for (const Case& c : {Case{id, true}, Case{1099, false}, Case{2500, false}, Case{id + 1, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.id);
        const CommandSlot* s = t.Find(c.id);
        EXPECT_EQ(s != nullptr, c.found);
        if (s) {
            EXPECT_EQ(s->callback, &routine);
            EXPECT_EQ(s->data, &data);
        }
    }
    EXPECT_NE(t.Free(id), nullptr);
    EXPECT_EQ(t.Find(id), nullptr);
    EXPECT_NE(t.Free(id), nullptr);   // freeing a free id is harmless
    EXPECT_EQ(t.Free(2500), nullptr);
}

}  // namespace
