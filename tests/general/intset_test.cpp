/*
 * Checks a set of ints held as a sorted map of parts, each a bitmap over a range aligned to 8.
 * Adding a value widens a near part or starts a new one, parts that meet are merged, and a part
 * that loses its last member is freed. The layout helper verifies these rules after changes and
 * returns the ranges, so a test can compare the exact shape, while members reads the set through
 * its iterator. The closing test runs random operations against a flat array of flags.
 */
#include "general/intset.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "general/except.h"

namespace {

using Layout = std::vector<std::pair<int, int>>;  // lo..hi of each part

// Checks the invariants of the parts and returns their layout.
Layout layout(const intset& s) {
    // The checks use EXPECT, so a broken set still yields its layout and the caller's comparison
    // fails with both values shown.
    Layout out;
    size_t total = 0;
    // Lies below every int, so the first part passes the order check even when it starts at
    // INT_MIN.
    long prev_hi = -(1L << 40);
    for (const auto& [key, p] : s.parts) {
        EXPECT_EQ(key, p.lo);
        EXPECT_EQ(((p.lo % 8) + 8) % 8, 0) << p.lo;
        // Widened to long first, because hi - lo + 1 can exceed an int when a part is long or
        // reaches INT_MAX.
        EXPECT_EQ((long{p.hi} - p.lo + 1) % 8, 0) << p.lo << ".." << p.hi;
        EXPECT_GT(p.lo, prev_hi);
        EXPECT_GT(p.count, 0u);
        size_t bits = 0;
        // Each element of bits covers eight values, so 296..303 takes one and 0..103 takes 13. The
        // bits set must add up to the part's own count.
        for (long i = 0; i < (long{p.hi} - p.lo + 1) / 8; ++i)
            bits += __builtin_popcount(p.bits[i]);
        EXPECT_EQ(bits, p.count);
        total += p.count;
        prev_hi = p.hi;
        out.emplace_back(p.lo, p.hi);
    }
    EXPECT_EQ(total, s.count);
    // The bounds of the whole set are checked only when it has parts; for an empty one they are
    // left open.
    if (!out.empty()) {
        EXPECT_EQ(s.lo, out.front().first);
        EXPECT_EQ(s.hi, out.back().second);
    }
    return out;
}

// Keeps the order in which the iterator delivers, so comparing with a sorted list also checks that
// order.
std::vector<int> members(const intset& s) {
    std::vector<int> out;
    intset_iterator it;
    intset_InitIterator(&it);
    while (auto v = intset_Next(&s, &it)) out.push_back(*v);
    return out;
}

TEST(Intset, NearMembersWidenAPartAndFarOnesStartAnother) {
    intset s;
    intset_Init(&s);
    struct Step {
        int add;
        Layout expect;
    } steps[] = {
        {5, {{0, 7}}},
        {300, {{0, 7}, {296, 303}}},    // 300 - 7 = 293 is far
        {200, {{0, 7}, {200, 303}}},    // 296 - 200 = 96 is near and closer than 193
        {100, {{0, 103}, {200, 303}}},  // 93 against 100
        {150, {{0, 151}, {200, 303}}},
    };
    for (const Step& st : steps) {
        intset_Add(&s, st.add);
        EXPECT_EQ(layout(s), st.expect) << st.add;
    }
    EXPECT_EQ(members(s), (std::vector<int>{5, 100, 150, 200, 300}));

    // These pairs pin down the limit: a distance of 208 is near and 209 is far. The part 0..7
    // reaches out to 215 (215 - 7 = 208) but not to 216. Distances run from the edge of the part,
    // not from its member, so -1, whose part ends at -1, reaches 207.
    struct Pair {
        int a, b;
        size_t parts;
    } pairs[] = {{0, 215, 1}, {0, 216, 2}, {215, 0, 1}, {216, 0, 2}, {-1, 207, 1}, {-1, 208, 2}};
    for (const Pair& p : pairs) {
        intset t;
        intset_Add(&t, p.a);
        intset_Add(&t, p.b);
        EXPECT_EQ(layout(t).size(), p.parts) << p.a << " " << p.b;
        EXPECT_EQ(t.count, 2u);
    }
}

TEST(Intset, AValueInAGapGoesToTheCloserNearPartOrANewOne) {
    struct Case {
        std::vector<int> start;
        int add;
        Layout expect;
    } cases[] = {
        {{0, 1000}, 500, {{0, 7}, {496, 503}, {1000, 1007}}},  // both far
        {{0, 1000}, 150, {{0, 151}, {1000, 1007}}},
        {{0, 1000}, 850, {{0, 7}, {848, 1007}}},
        {{0, 1000}, 210, {{0, 215}, {1000, 1007}}},  // 203 near, 790 not
        {{0, 300}, 152, {{0, 7}, {152, 303}}},       // 145 against 144
        {{0, 300}, 151, {{0, 151}, {296, 303}}},     // 144 against 145
        // Widening the part below up to 279 makes it touch 280..503: merged.
        {{0, 1000, 500, 300, 150, 200, 250, 270, 285}, 275, {{0, 503}, {1000, 1007}}},
    };
    for (const Case& c : cases) {
        intset s;
        // The order of the start values shapes the parts. In the last case 270 joins the lower
        // part, giving 0..271, and 285 joins the upper one, being 11 from 296 but 14 from 271.
        // That leaves 0..271 and 280..503, so 275 is 4 from the lower part and 5 from the upper.
        for (int v : c.start) intset_Add(&s, v);
        intset_Add(&s, c.add);
        EXPECT_EQ(layout(s), c.expect) << c.add;
        EXPECT_TRUE(intset_Contains(&s, c.add));
    }
}

TEST(Intset, AddRangeAttachesToThePartsItsEndsPick) {
    struct Case {
        std::vector<int> start;
        int lo, hi;
        Layout expect;
        size_t count;
    } cases[] = {
        {{5, 25}, 10, 20, {{0, 31}}, 13},
        {{}, 3, 40, {{0, 47}}, 38},
        {{1000}, 100, 200, {{96, 207}, {1000, 1007}}, 102},                // far below the set
        {{1000}, 800, 900, {{800, 1007}}, 102},                            // near below
        {{0}, 300, 310, {{0, 7}, {296, 311}}, 12},                         // far above
        {{0}, 100, 110, {{0, 111}}, 12},                                   // near above
        {{0, 2000}, 900, 1000, {{0, 7}, {896, 1007}, {2000, 2007}}, 103},  // one gap, far from both
        {{0, 2000}, 100, 1950, {{0, 2007}}, 1853},  // spans the gap: all merged
        {{0, 500, 2000}, 400, 1000, {{0, 7}, {400, 1007}, {2000, 2007}}, 603},
        {{0, 500, 1000}, -50, 2000, {{-56, 2007}}, 2051},  // covers every part
    };
    for (const Case& c : cases) {
        intset s;
        for (int v : c.start) intset_Add(&s, v);
        intset_AddRange(&s, c.lo, c.hi);
        EXPECT_EQ(layout(s), c.expect) << c.lo << ".." << c.hi;
        // Members already inside the range count once: 400..1000 has 601 values including 500, and
        // with 0 and 2000 outside it the total is 603.
        EXPECT_EQ(s.count, c.count) << c.lo << ".." << c.hi;
    }
    intset s;
    // A range whose low end is above its high end is empty and adds nothing.
    intset_AddRange(&s, 9, 3);
    EXPECT_EQ(s.count, 0u);
}

TEST(Intset, RemovingTheLastMemberOfAPartFreesIt) {
    intset s;
    for (int v : {1, 300}) intset_Add(&s, v);
    // 2 lies within the part 0..7 without being a member, so its clear bit must not lower the
    // count.
    intset_Remove(&s, 2);  // not a member
    EXPECT_EQ(s.count, 2u);
    intset_Remove(&s, 1);
    EXPECT_EQ(layout(s), (Layout{{296, 303}}));
    // The lower bound has to move up when the first part is freed.
    EXPECT_EQ(s.lo, 296);
    intset_Remove(&s, 300);
    EXPECT_TRUE(s.parts.empty());
    EXPECT_EQ(s.count, 0u);
    EXPECT_FALSE(intset_Contains(&s, 300));
    EXPECT_EQ(members(s), std::vector<int>{});
}

TEST(Intset, MinMaxAndIterationFollowTheOrderOfValues) {
    intset s;
    for (int v : {300, 9, 3}) intset_Add(&s, v);
    EXPECT_EQ(members(s), (std::vector<int>{3, 9, 300}));
    EXPECT_EQ(intset_Min(&s), 3);
    EXPECT_EQ(intset_Max(&s), 300);

    intset n;
    for (int v : {-20, -3, 4}) intset_Add(&n, v);
    EXPECT_EQ(members(n), (std::vector<int>{-20, -3, 4}));
    EXPECT_EQ(intset_Min(&n), -20);
    // Alignment rounds down for negative values too: -20 belongs to -24..-17. Division that
    // truncates towards zero would give -16, above the member.
    EXPECT_EQ(layout(n).front().first, -24);

    // The ends of the value range: no bound or distance overflows.
    intset x;
    for (int v : {INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 300}) intset_Add(&x, v);
    intset_AddRange(&x, INT_MAX - 20, INT_MAX);
    // The range holds 21 values and already includes INT_MAX and INT_MAX - 1; INT_MIN and INT_MIN
    // + 300 make it 23.
    EXPECT_EQ(members(x).size(), 23u);
    EXPECT_EQ(intset_Min(&x), INT_MIN);
    EXPECT_EQ(intset_Max(&x), INT_MAX);
    // INT_MAX is the last value of an aligned block of eight, so the part can end exactly there
    // and its hi still fits an int.
    EXPECT_EQ(layout(x).back(), std::make_pair(INT_MAX - 23, INT_MAX));
    intset_Remove(&x, INT_MAX);
    EXPECT_FALSE(intset_Contains(&x, INT_MAX));
    EXPECT_TRUE(intset_Contains(&x, INT_MIN));

    // The walk goes on from the member returned last, whatever changed.
    intset_iterator it;
    intset_InitIterator(&it);
    EXPECT_EQ(intset_Next(&s, &it), 3);
    intset_Remove(&s, 3);
    intset_Remove(&s, 9);
    intset_Add(&s, 5);
    // The iterator goes by the value 3, not by a place in a part, so it skips the removed 9 and
    // finds 5, which was added after the walk began.
    EXPECT_EQ(intset_Next(&s, &it), 5);
    EXPECT_EQ(intset_Next(&s, &it), 300);
    EXPECT_EQ(intset_Next(&s, &it), std::nullopt);
    // Asking again after the end must give the end again.
    EXPECT_EQ(intset_Next(&s, &it), std::nullopt);
}

TEST(Intset, MinAndMaxOfAnEmptySetRaise) {
    intset s;
    struct Case {
        int (*fn)(const intset*);
        const char* value;
    } cases[] = {{intset_Min, "intset_Min"}, {intset_Max, "intset_Max"}};
    for (const Case& c : cases) {
        try {
            (void)c.fn(&s);
            // Reached only when the call returns normally instead of raising.
            FAIL() << c.value;
        } catch (const except_error& e) {
            // The error carries EINVAL and the name of the function that raised it, which tells
            // the two cases apart.
            EXPECT_EQ(e.error_number(), EINVAL);
            EXPECT_STREQ(e.value(), c.value);
        }
    }
}

TEST(Intset, EqualComparesMembersWhateverThePartLayout) {
    intset a, b, c, empty1, empty2;
    for (int v = 0; v < 2000; v += 250) intset_Add(&a, v);  // one part per member
    intset_AddRange(&b, 0, 1750);                           // one long part
    for (int v = 0; v <= 1750; ++v)
        if (v % 250) intset_Remove(&b, v);
    // Makes sure the two sets really are divided differently; otherwise the comparisons below
    // would prove little.
    ASSERT_GT(layout(a).size(), layout(b).size());
    EXPECT_EQ(intset_Equal(&a, &b), 1);
    EXPECT_EQ(intset_Equal(&b, &a), 1);
    EXPECT_EQ(intset_Equal(&a, &a), 1);
    EXPECT_EQ(intset_Equal(&empty1, &empty2), 1);
    EXPECT_EQ(intset_Equal(&a, &empty1), 0);
    // This set has as many members as the first one, and 1001 falls into the same part 1000..1007
    // as 1000. Counts and ranges agree, so only the bits show the difference.
    for (int v = 0; v < 2000; v += 250) intset_Add(&c, v == 1000 ? 1001 : v);
    EXPECT_EQ(intset_Equal(&a, &c), 0);
}

TEST(Intset, DescendingAndAscendingRunsStayInOnePart) {
    intset s;
    // Each value sits right beside the part, which has to widen downwards a great many times. The
    // second loop then does the same upwards.
    for (int v = 200000; v >= 0; --v) intset_Add(&s, v);
    for (int v = 200001; v <= 400000; ++v) intset_Add(&s, v);
    EXPECT_EQ(layout(s), (Layout{{0, 400007}}));
    EXPECT_EQ(s.count, 400001u);
    EXPECT_EQ(intset_Max(&s), 400000);
}

TEST(Intset, RandomOperationsMatchABitmap) {
    std::mt19937 rng(31337);
    intset s;
    // The model: one flag per value from -1500 up.
    constexpr int base = -1500, span = 40'000'000;
    // The spare 4000 flags leave room for ranges that start near the top and run up to 1999 values
    // further.
    std::vector<bool> model(span + 4000);
    size_t count = 0;
    std::vector<int> added;
    auto flag = [&](int v) { return model[static_cast<size_t>(v - base)]; };
    auto set_flag = [&](int v, bool on) {
        auto ref = model[static_cast<size_t>(v - base)];
        // The count moves only when a flag really changes, so adding a member twice or removing an
        // absent value leaves it alone, as the set must. Both lines have to run before the flag is
        // overwritten.
        count += on && !ref;
        count -= !on && ref;
        ref = on;
    };
    // Dense runs, scattered values and negative values, so parts are made,
    // widened, merged and freed.
    auto value = [&]() -> int {
        switch (rng() % 3) {
            case 0:
                return static_cast<int>(rng() % 150000);
            case 1:
                return static_cast<int>(rng() % span) + base;
            default:
                return static_cast<int>(rng() % 3000) + base;
        }
    };
    auto check = [&]() {
        // Called for its checks on the parts; the returned ranges are not needed.
        layout(s);
        ASSERT_EQ(s.count, count);
        size_t n = 0;
        intset_iterator it;
        intset_InitIterator(&it);
        std::optional<int> last;
        while (auto v = intset_Next(&s, &it)) {
            ASSERT_TRUE(flag(*v)) << *v;
            if (last) {
                // Strictly rising values rule out repeats. Together with the flag check and the
                // equal count, this proves that the walk delivers exactly the model's members.
                ASSERT_LT(*last, *v);
            }
            last = v;
            ++n;
        }
        ASSERT_EQ(n, count);
    };
    for (int step = 0; step < 200000; ++step) {
        unsigned op = rng() % 100;
        int v = value();
        if (op < 55) {
            intset_Add(&s, v);
            set_flag(v, true);
            added.push_back(v);
        } else if (op < 60) {
            int hi = v + static_cast<int>(rng() % (rng() % 20 ? 40 : 2000));
            intset_AddRange(&s, v, hi);
            // The model sets its flags one at a time, so values that were already members are not
            // counted again.
            for (int x = v; x <= hi; ++x) set_flag(x, true);
            added.push_back(hi);
        } else if (op < 80) {
            // Mostly values that were added, so parts empty out.
            if (!added.empty() && rng() % 4) v = added[rng() % added.size()];
            // The value may be absent, drawn fresh or removed earlier, and then nothing may change
            // on either side.
            intset_Remove(&s, v);
            set_flag(v, false);
        } else {
            ASSERT_EQ(intset_Contains(&s, v) != 0, flag(v)) << v;
        }
        ASSERT_EQ(s.count, count);
        // A full walk is costly, so it runs only at every 50000th step, while the counts are
        // compared after each one.
        if (step % 50000 == 0) check();
    }
    ASSERT_GT(count, 100000u);
    check();
    // These are the first and last flags of the model. The scans inwards are sure to stop because
    // the set was shown to have members.
    int lo = base, hi = base + span + 3999;
    while (!flag(lo)) ++lo;
    while (!flag(hi)) --hi;
    EXPECT_EQ(intset_Min(&s), lo);
    EXPECT_EQ(intset_Max(&s), hi);

    intset copy;
    intset_iterator it;
    intset_InitIterator(&it);
    while (auto x = intset_Next(&s, &it)) intset_Add(&copy, *x);
    EXPECT_EQ(intset_Equal(&s, &copy), 1);
    // Taking out a single member, the smallest, must be enough to make them unequal.
    intset_Remove(&copy, lo);
    EXPECT_EQ(intset_Equal(&s, &copy), 0);

    intset_Clear(&s);
    EXPECT_EQ(s.count, 0u);
    EXPECT_TRUE(members(s).empty());
}

}  // namespace
