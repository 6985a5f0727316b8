#include "general/glist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "general/except.h"

namespace {

// Twelve bytes: not a multiple of the pointer size, so offsets are exercised.
struct Rec {
    uint32_t a, b, c;
    bool operator==(const Rec&) const = default;
};

Rec rec(uint32_t v) {
    return {v, ~v, v * 7};
}

std::vector<Rec> contents(glist* g) {
    std::vector<Rec> out;
    glist_Iterate(g, [&](void* e) { out.push_back(*static_cast<Rec*>(e)); });
    return out;
}

int by_a(const void* x, const void* y) {
    uint32_t a = static_cast<const Rec*>(x)->a, b = static_cast<const Rec*>(y)->a;
    return a < b ? -1 : a > b;
}

int key_by_a(const void* key, const void* e) {
    uint32_t a = *static_cast<const uint32_t*>(key), b = static_cast<const Rec*>(e)->a;
    return a < b ? -1 : a > b;
}

TEST(Glist, GrowsByTheStepFirstAndAtLeastDoublesAfter) {
    glist g;
    glist_Init(&g, sizeof(Rec), 4);
    EXPECT_EQ(g.alloc, 0u);
    EXPECT_EQ(glist_Array(&g), nullptr);
    Rec r = rec(1);
    EXPECT_EQ(glist_Add(&g, &r), 0u);
    EXPECT_EQ(g.alloc, 4u);
    for (int i = 0; i < 3; ++i) glist_Add(&g, &r);
    EXPECT_EQ(g.alloc, 4u);
    EXPECT_EQ(glist_Add(&g, &r), 4u);
    EXPECT_EQ(g.alloc, 8u);

    // A million additions cost only a few dozen reallocations.
    size_t grows = 0, last = g.alloc;
    for (int i = 0; i < 1000000; ++i) {
        glist_Add(&g, &r);
        if (g.alloc != last) ++grows, last = g.alloc;
    }
    EXPECT_LT(grows, 40u);
}

TEST(Glist, SetPastTheEndExtendsWithZeroedElements) {
    glist g;
    glist_Init(&g, sizeof(Rec), 4);
    Rec r = rec(9);
    glist_Set(&g, 20, &r);
    EXPECT_EQ(g.alloc, 21u);
    EXPECT_EQ(g.used, 21u);
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(*static_cast<Rec*>(glist_Nth(&g, i)), Rec{});
    EXPECT_EQ(*static_cast<Rec*>(glist_Last(&g)), r);
    glist_Set(&g, 3, nullptr);
    EXPECT_EQ(g.used, 21u);
}

TEST(Glist, InsertShiftsTheRestUpAndNegativeOrEndAppends) {
    glist g;
    glist_Init(&g, sizeof(Rec), 3);
    for (uint32_t v : {1u, 2u, 3u}) {
        Rec r = rec(v);
        glist_Add(&g, &r);
    }
    Rec r0 = rec(0), r9 = rec(9), r8 = rec(8);
    glist_Insert(&g, 0, &r0);  // the list is full: this insert grows it
    glist_Insert(&g, -1, &r9);
    glist_Insert(&g, static_cast<std::ptrdiff_t>(g.used), &r8);
    glist_Insert(&g, 2, nullptr);
    EXPECT_EQ(contents(&g),
              (std::vector<Rec>{rec(0), rec(1), Rec{}, rec(2), rec(3), rec(9), rec(8)}));
}

TEST(Glist, ElementTakenFromTheListItselfSurvivesGrowthAndShifts) {
    glist g;
    glist_Init(&g, sizeof(Rec), 2);
    std::vector<Rec> model;
    for (uint32_t v = 0; v < 2; ++v) {
        Rec r = rec(v);
        glist_Add(&g, &r);
        model.push_back(r);
    }
    for (int i = 0; i < 12; ++i) {
        // Each of these may move the storage the element is read from.
        glist_Add(&g, glist_Nth(&g, 0));
        model.push_back(model[0]);
        glist_Insert(&g, 0, glist_Last(&g));
        model.insert(model.begin(), model.back());
        glist_Insert(&g, 1, glist_Nth(&g, 2));
        model.insert(model.begin() + 1, model[2]);
        glist_Set(&g, g.used + 1, glist_Nth(&g, 1));
        model.push_back(Rec{});
        model.push_back(model[1]);
    }
    EXPECT_EQ(contents(&g), model);
}

TEST(Glist, RandomOperationsMatchAVector) {
    std::mt19937 rng(1021);
    glist g;
    glist_Init(&g, sizeof(Rec), 16);
    std::vector<Rec> model;
    uint32_t next = 0;
    // Mostly near the end, now and then anywhere: every shift is a move of
    // the whole tail, and the test must stay quick.
    auto where = [&](size_t size) {
        size_t back = rng() % 50 ? rng() % std::min<size_t>(size, 64) : rng() % size;
        return size - 1 - back;
    };
    for (int step = 0; step < 300000; ++step) {
        unsigned op = rng() % 100;
        Rec r = rec(next++);
        if (op < 55) {
            EXPECT_EQ(glist_Add(&g, &r), model.size());
            model.push_back(r);
        } else if (op < 65 && !model.empty()) {
            size_t n = where(model.size());
            glist_Insert(&g, static_cast<std::ptrdiff_t>(n), &r);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(n), r);
        } else if (op < 75 && !model.empty()) {
            size_t n = where(model.size());
            glist_Remove(&g, n);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(n));
        } else if (op < 85) {
            size_t n = rng() % (model.size() + 40);
            glist_Set(&g, n, &r);
            if (n >= model.size()) model.resize(n + 1);
            model[n] = r;
        } else if (!model.empty()) {
            size_t a = rng() % model.size(), b = rng() % model.size();
            glist_Swap(&g, a, b);
            std::swap(model[a], model[b]);
        }
        if (step % 50000 == 0) {
            ASSERT_EQ(contents(&g), model) << "step " << step;
        }
    }
    ASSERT_GT(model.size(), 100000u);
    ASSERT_EQ(g.used, model.size());
    ASSERT_EQ(contents(&g), model);

    // Sorted, every element's key is found where the vector has it.
    glist_Sort(&g, by_a);
    std::sort(model.begin(), model.end(), [](const Rec& x, const Rec& y) { return x.a < y.a; });
    ASSERT_EQ(contents(&g), model);
    for (size_t i = 0; i < model.size(); i += 997) {
        std::ptrdiff_t at = glist_Bsearch(&g, &model[i].a, key_by_a);
        ASSERT_GE(at, 0);
        EXPECT_EQ(static_cast<Rec*>(glist_Nth(&g, static_cast<size_t>(at)))->a, model[i].a);
    }
    uint32_t absent = next + 5;
    EXPECT_EQ(glist_Bsearch(&g, &absent, key_by_a), -1);
}

TEST(Glist, BsearchFindsEachKeyAndMissesTheGaps) {
    glist g;
    glist_Init(&g, sizeof(Rec), 4);
    uint32_t key = 3;
    EXPECT_EQ(glist_Bsearch(&g, &key, key_by_a), -1);  // empty, no storage yet
    for (uint32_t v : {10u, 20u, 30u, 40u, 50u}) {
        Rec r = rec(v);
        glist_Add(&g, &r);
    }
    struct Case {
        uint32_t key;
        std::ptrdiff_t at;
    } cases[] = {{10, 0}, {30, 2}, {50, 4}, {5, -1}, {25, -1}, {55, -1}};
    for (const Case& c : cases) EXPECT_EQ(glist_Bsearch(&g, &c.key, key_by_a), c.at) << c.key;
}

int cleaned = 0;
void count_clean(void*) {
    ++cleaned;
}

TEST(Glist, CleanDestroyVisitsEveryElementAndLeavesItReusable) {
    glist g;
    glist_Init(&g, sizeof(Rec), 4);
    for (int i = 0; i < 6; ++i) glist_Add(&g, nullptr);
    cleaned = 0;
    glist_CleanDestroy(&g, count_clean);
    EXPECT_EQ(cleaned, 6);
    EXPECT_EQ(g.used, 0u);
    EXPECT_EQ(glist_Array(&g), nullptr);
    EXPECT_EQ(glist_Add(&g, nullptr), 0u);
}

TEST(Glist, GrowthBeyondMemoryRaisesWithTheGrowTag) {
    glist g;
    glist_Init(&g, sizeof(Rec), 4);
    for (size_t request : {SIZE_MAX / 4, SIZE_MAX / 64}) {
        try {
            glist_Grow(&g, request);
            FAIL() << request;
        } catch (const except_error& e) {
            EXPECT_EQ(e.error_number(), ENOMEM);
            EXPECT_STREQ(e.value(), "glist_Grow");
        }
    }
    EXPECT_EQ(g.alloc, 0u);
}

TEST(Gptrlist, FindsRemovesAndExtendsWithNullPointers) {
    glist l;
    glist_Init(&l, sizeof(void*), 2);
    int x = 0, y = 0, z = 0;
    EXPECT_EQ(gptrlist_Add(&l, &x), 0u);
    EXPECT_EQ(gptrlist_Add(&l, &y), 1u);
    EXPECT_EQ(gptrlist_Add(&l, &x), 2u);
    EXPECT_EQ(gptrlist_Find(&l, &x, 0), 0);
    EXPECT_EQ(gptrlist_Find(&l, &x, 1), 2);
    EXPECT_EQ(gptrlist_Find(&l, &z, 0), -1);
    EXPECT_EQ(gptrlist_Remove(&l, &z), 0);
    EXPECT_EQ(gptrlist_Remove(&l, &x), 1);
    EXPECT_EQ(gptrlist_Find(&l, &y, 0), 0);
    EXPECT_EQ(gptrlist_Find(&l, &x, 0), 1);
    gptrlist_Set(&l, 5, &z);
    EXPECT_EQ(l.used, 6u);
    EXPECT_EQ(gptrlist_Find(&l, nullptr, 0), 2);
    EXPECT_EQ(gptrlist_Find(&l, &z, 0), 5);
}

}  // namespace
