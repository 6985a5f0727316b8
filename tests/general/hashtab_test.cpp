/*
 * Checks a hash table that stores copies of fixed-size elements. Its calls share one piece of
 * state, the element found last: Find and the iterator's Next set it, a miss leaves it alone, and
 * Remove without a key uses it up, so the order of calls matters here. A walk keeps its place in
 * an iterator, and the buckets do not grow while one is under way. The tests pick hash, compare
 * function and bucket count to force collisions or growth, and finally replay random operations
 * against a simple model.
 */
#include "general/hashtab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

// Elements are equal when their keys are; ids tell equal elements apart.
struct Entry {
    uint32_t key;
    uint32_t id;
};

// The product wraps at 32 bits, and as the multiplier is odd, different keys keep different
// hashes. Neighbouring keys land far apart: 1 gives 2654435761 and 2 gives 1013904226.
size_t hash_key(const void* e) {
    return static_cast<const Entry*>(e)->key * 2654435761u;
}
// The hash is the key itself, so the bucket can be worked out by hand: key 10 in a table of 4
// buckets belongs in bucket 2.
size_t hash_low(const void* e) {
    return static_cast<const Entry*>(e)->key;
}
// Follows the memcmp convention: 0 means equal, anything else means different. Returning true for
// equal keys would turn every lookup round.
int same_key(const void* k, const void* e) {
    return static_cast<const Entry*>(k)->key != static_cast<const Entry*>(e)->key;
}

// Returns 0 for a miss, which is why most tests number their ids from 1. A hit also makes the
// element the remembered one, and the tests rely on that when they call hashtab_Remove with a null
// key straight afterwards.
uint32_t found_id(hashtab* h, uint32_t key) {
    Entry k{key, 0};
    auto* e = static_cast<Entry*>(hashtab_Find(h, &k));
    return e ? e->id : 0;
}

TEST(Hashtab, StringHashFollowsTheSixteenBitResidues) {
    struct Case {
        const char* s;
        unsigned hash;
    } cases[] = {
        {nullptr, 1},        {"", 1}, {"a", 98}, {"ab", 24931},  // 97 * 256 + 98 + 1
        {"\xff\xee", 65519},                                     // 65518 stays
        {"\xff\xef", 1},                                         // 65519 is taken down to 0
        {"\xff\xff", 17},                                        // 65535 wraps to 16
    };
    // Each expected value is a remainder modulo 65519 plus 1, so 0 never comes out and a null
    // string hashes like an empty one.
    for (const Case& c : cases) EXPECT_EQ(hashtab_StringHash(c.s), c.hash) << (c.s ? c.s : "null");
    // Two separate buffers with equal text show that the hash depends on the bytes and not on the
    // address.
    std::string a(1000, 'q'), b(1000, 'q');
    EXPECT_EQ(hashtab_StringHash(a.c_str()), hashtab_StringHash(b.c_str()));
    EXPECT_LE(hashtab_StringHash(a.c_str()), 65519u);
}

TEST(Hashtab, DuplicatesAreKeptAndFindReturnsTheLastAdded) {
    hashtab h;
    hashtab_Init(&h, hash_key, same_key, sizeof(Entry), 7);
    for (uint32_t id : {1u, 2u, 3u}) {
        // The same short-lived local serves for each addition, so the table has to copy the bytes;
        // keeping the pointer would leave it dangling.
        Entry e{42, id};
        hashtab_Add(&h, &e);
    }
    EXPECT_EQ(h.count, 3u);
    EXPECT_EQ(found_id(&h, 42), 3u);

    // Remove with a key takes the one Find sees; without a key the one Find
    // just found, leaving the equal elements added earlier.
    Entry k{42, 0};
    hashtab_Remove(&h, &k);
    EXPECT_EQ(found_id(&h, 42), 2u);
    // Takes id 2, which the found_id call just above remembered. Without that call there would be
    // nothing to remove, since the removal by key used up the memory.
    hashtab_Remove(&h, nullptr);
    EXPECT_EQ(h.count, 1u);
    EXPECT_EQ(found_id(&h, 42), 1u);
    EXPECT_EQ(found_id(&h, 43), 0u);
}

TEST(Hashtab, RemoveWithoutAKeyRemovesOnlyTheRememberedElementOnce) {
    hashtab h;
    hashtab_Init(&h, hash_key, same_key, sizeof(Entry), 3);
    for (uint32_t id : {1u, 2u, 3u}) {
        Entry e{7, id};
        hashtab_Add(&h, &e);
    }
    hashtab_Remove(&h, nullptr);  // nothing found yet: nothing removed
    EXPECT_EQ(h.count, 3u);
    EXPECT_EQ(found_id(&h, 7), 3u);
    hashtab_Remove(&h, nullptr);
    hashtab_Remove(&h, nullptr);  // the found element is gone: nothing more goes
    EXPECT_EQ(h.count, 2u);
    EXPECT_EQ(found_id(&h, 7), 2u);
    Entry k{7, 0};
    hashtab_Remove(&h, &k);  // removes the remembered one by key
    // Removing by key must also clear the memory when it takes the remembered element. Otherwise
    // this call would act on a freed element or bring the count to 0.
    hashtab_Remove(&h, nullptr);
    EXPECT_EQ(h.count, 1u);
    EXPECT_EQ(found_id(&h, 7), 1u);
    // A miss leaves the memory as it was.
    EXPECT_EQ(found_id(&h, 8), 0u);
    // The remembered element is still id 1, found before the failed search for key 8.
    hashtab_Remove(&h, nullptr);
    EXPECT_EQ(h.count, 0u);
}

TEST(Hashtab, WithoutACompareFunctionKeysMatchByteForByte) {
    hashtab h;
    // With no compare function all sizeof(Entry) bytes count, so the id takes part too. Entry is
    // two 32-bit fields without padding, which keeps a byte comparison well defined.
    hashtab_Init(&h, hash_low, nullptr, sizeof(Entry), 5);
    Entry e{1, 9};
    hashtab_Add(&h, &e);
    Entry same{1, 9}, other_id{1, 8};
    EXPECT_NE(hashtab_Find(&h, &same), nullptr);
    // The hash ignores the id, so this search reaches the right bucket and it is the comparison
    // that turns it down.
    EXPECT_EQ(hashtab_Find(&h, &other_id), nullptr);
}

TEST(Hashtab, RehashKeepsEveryElementFindable) {
    hashtab h;
    hashtab_Init(&h, hash_low, same_key, sizeof(Entry), 7);
    for (uint32_t k = 0; k < 200; ++k) {
        Entry e{k, k + 1};
        hashtab_Add(&h, &e);
    }
    struct Step {
        size_t buckets;
        hashtab_hash_fn hash;
        size_t expect_buckets;
    } steps[] = {
        {3, nullptr, 3}, {11, hash_key, 11}, {0, hash_low, 11}, {1, nullptr, 1}, {64, nullptr, 64}};
    for (const Step& s : steps) {
        // The steps build on each other: a null hash keeps the current function and 0 buckets
        // keeps the current number. The third step therefore stays at 11 buckets but goes back to
        // hash_low.
        hashtab_Rehash(&h, s.buckets, s.hash);
        // The size must be exactly the one asked for, even with 200 elements in a single bucket:
        // rehashing does not grow the table on its own.
        ASSERT_EQ(h.buckets.size(), s.expect_buckets);
        EXPECT_EQ(h.count, 200u);
        for (uint32_t k = 0; k < 200; ++k) ASSERT_EQ(found_id(&h, k), k + 1) << s.buckets;
        // Every element sits in the bucket its hash names.
        hashtab_iterator it;
        hashtab_InitIterator(&it);
        while (void* e = hashtab_Next(&h, &it)) EXPECT_EQ(h.hash(e) % h.buckets.size(), it.bucket);
    }
}

TEST(Hashtab, RemovingEachVisitedElementKeepsTheWalkGoing) {
    hashtab h;
    hashtab_Init(&h, hash_low, same_key, sizeof(Entry), 4);
    // Many elements per bucket, so removals land in the middle of buckets
    // whose free lists are not empty.
    for (uint32_t k = 0; k < 400; ++k) {
        Entry e{k, k + 1};
        hashtab_Add(&h, &e);
    }
    std::vector<uint32_t> seen;
    hashtab_iterator it;
    hashtab_InitIterator(&it);
    while (auto* e = static_cast<Entry*>(hashtab_Next(&h, &it))) {
        seen.push_back(e->key);
        // Next has made the visited element the remembered one, so a null key removes exactly that
        // element. The iterator must still find its way on from the place that was freed.
        if (e->key % 3 != 0) hashtab_Remove(&h, nullptr);
    }
    // The walk goes bucket by bucket, not by key, so the keys are sorted before they are compared
    // with 0 to 399.
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 400u);
    for (uint32_t k = 0; k < 400; ++k) EXPECT_EQ(seen[k], k);
    // The keys divisible by 3 stay: 0, 3, up to 399, which makes 399 / 3 + 1 = 134.
    EXPECT_EQ(h.count, 134u);
    for (uint32_t k = 0; k < 400; ++k) EXPECT_EQ(found_id(&h, k), k % 3 == 0 ? k + 1 : 0) << k;
}

// The length of the longest bucket.
size_t longest_bucket(hashtab& h) {
    // One counter per bucket, raised through the iterator's bucket number. The table needs at
    // least one bucket, because max_element of an empty vector has no element to dereference.
    std::vector<size_t> lengths(h.buckets.size());
    hashtab_iterator it;
    hashtab_InitIterator(&it);
    while (hashtab_Next(&h, &it)) ++lengths[it.bucket];
    return *std::max_element(lengths.begin(), lengths.end());
}

TEST(Hashtab, GrowsSoThatBucketsStayShortAndEqualElementsKeepTheirOrder) {
    struct Case {
        const char* name;
        size_t buckets;
        hashtab_hash_fn hash;
    } cases[] = {
        {"one bucket, hash of the key itself", 1, hash_low},
        {"seven buckets, scrambled hash", 7, hash_key},
        {"253 buckets, hash of the key itself", 253, hash_low},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hashtab h;
        hashtab_Init(&h, c.hash, same_key, sizeof(Entry), c.buckets);
        // Three equal elements per key, added far apart, so that the table
        // grows between them.
        const uint32_t keys = 10000;
        for (uint32_t round = 0; round < 3; ++round) {
            for (uint32_t k = 0; k < keys; ++k) {
                // The id tells the round as well as the key: key 5 gets 6, 10006 and 20006.
                Entry e{k, round * keys + k + 1};
                hashtab_Add(&h, &e);
            }
        }
        EXPECT_EQ(h.count, 3 * keys);
        EXPECT_GT(h.buckets.size(), 1000u);
        // Equal elements share a bucket however large the table is, so each key alone puts three
        // elements in its bucket.
        EXPECT_LE(longest_bucket(h), 24u);
        for (uint32_t k = 0; k < keys; ++k) {
            // Counts 2, 1, 0 without letting the unsigned counter wrap inside the loop. The newest
            // element must come first each time, so growth may not turn round the order of equal
            // elements.
            for (uint32_t round = 3; round-- > 0;) {
                ASSERT_EQ(found_id(&h, k), round * keys + k + 1) << k;
                hashtab_Remove(&h, nullptr);
            }
            ASSERT_EQ(found_id(&h, k), 0u);
        }
        EXPECT_EQ(h.count, 0u);
    }
}

TEST(Hashtab, TheRememberedElementSurvivesGrowthAndRehash) {
    hashtab h;
    hashtab_Init(&h, hash_low, same_key, sizeof(Entry), 1);
    for (uint32_t id : {1u, 2u}) {
        Entry e{5, id};
        hashtab_Add(&h, &e);
    }
    ASSERT_EQ(found_id(&h, 5), 2u);
    for (uint32_t k = 100; k < 300; ++k) {
        Entry e{k, k};
        hashtab_Add(&h, &e);
    }
    ASSERT_GT(h.buckets.size(), 1u);
    hashtab_Remove(&h, nullptr);  // the one found before the table grew
    // Besides checking the id, this search remembers the second element with key 5 for the removal
    // after the rehash.
    EXPECT_EQ(found_id(&h, 5), 1u);
    hashtab_Rehash(&h, 13, hash_key);
    hashtab_Remove(&h, nullptr);  // and the one found before the rehash
    EXPECT_EQ(found_id(&h, 5), 0u);
    // Both elements with key 5 are gone; the 200 with keys 100 to 299 remain.
    EXPECT_EQ(h.count, 200u);
}

TEST(Hashtab, ElementsOfTheTableItselfAreCopiedInWhileItGrows) {
    hashtab h;
    hashtab_Init(&h, hash_low, same_key, sizeof(Entry), 1);
    for (uint32_t k = 0; k < 10; ++k) {
        Entry e{k, k};
        hashtab_Add(&h, &e);
    }
    // Many of these additions grow the buckets or the node storage under the
    // element they copy.
    for (uint32_t i = 0; i < 500; ++i) {
        Entry key{i % 10, 0};
        // The pointer handed to Add leads into the table's own storage. If growth moved or freed
        // that storage before the copy was made, Add would read a stale element.
        hashtab_Add(&h, static_cast<Entry*>(hashtab_Find(&h, &key)));
    }
    EXPECT_EQ(h.count, 510u);
    for (uint32_t k = 0; k < 10; ++k) {
        // Each key was added once at the start and 500 / 10 = 50 times from itself, so 51 copies
        // must come out.
        for (int copies = 0; copies < 51; ++copies) {
            ASSERT_EQ(found_id(&h, k), k);
            hashtab_Remove(&h, nullptr);
        }
        EXPECT_EQ(found_id(&h, k), 0u);
    }
}

TEST(Hashtab, AWalkHoldsGrowthBackUntilItEnds) {
    hashtab h;
    hashtab_Init(&h, hash_low, same_key, sizeof(Entry), 4);
    for (uint32_t k = 0; k < 8; ++k) {
        Entry e{k, k + 1};
        hashtab_Add(&h, &e);
    }
    // Every element visited adds another; the walk sees each of the first
    // eight exactly once, and the buckets stay as they were under it.
    std::vector<uint32_t> originals;
    hashtab_iterator it;
    hashtab_InitIterator(&it);
    while (auto* e = static_cast<Entry*>(hashtab_Next(&h, &it))) {
        EXPECT_EQ(h.buckets.size(), 4u);
        // Without this the walk could feed on its own additions, 1000 leading to 2000 and so on
        // without end.
        if (e->key >= 1000) continue;
        originals.push_back(e->key);
        // 1000 is a multiple of 4, so with hash_low the new element falls into the very bucket
        // being walked.
        Entry more{e->key + 1000, 0};
        hashtab_Add(&h, &more);
    }
    std::sort(originals.begin(), originals.end());
    EXPECT_EQ(originals, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(h.count, 16u);

    // A walk left unfinished holds it back while its iterator lasts.
    {
        // The inner block matters: the iterator's destruction at its end is what lets the table
        // grow again.
        hashtab_iterator unfinished;
        hashtab_InitIterator(&unfinished);
        ASSERT_NE(hashtab_Next(&h, &unfinished), nullptr);
        Entry e{2000, 0};
        hashtab_Add(&h, &e);
        EXPECT_EQ(h.buckets.size(), 4u);
    }
    // The first addition after the iterator is gone makes up for the growth held back, now with 18
    // elements in 4 buckets.
    Entry e{2001, 0};
    hashtab_Add(&h, &e);
    EXPECT_GT(h.buckets.size(), 4u);
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(found_id(&h, k), k + 1);
}

int cleaned = 0;
void count_clean(void*) {
    ++cleaned;
}

TEST(Hashtab, MapAndCleanDestroyVisitEveryElement) {
    hashtab h;
    hashtab_Init(&h, hash_key, same_key, sizeof(Entry), 5);
    for (uint32_t k = 0; k < 20; ++k) {
        // Only six different keys, so both Map and CleanDestroy have to visit equal elements one
        // by one. The ids 0 to 19 add up to 190.
        Entry e{k % 6, k};
        hashtab_Add(&h, &e);
    }
    uint32_t sum = 0;
    hashtab_Map(&h, [&](void* e) { sum += static_cast<Entry*>(e)->id; });
    EXPECT_EQ(sum, 190u);
    // The counter lives outside the test, so it has to be reset for the test to give the same
    // result when run repeatedly.
    cleaned = 0;
    hashtab_CleanDestroy(&h, count_clean);
    EXPECT_EQ(cleaned, 20);
    EXPECT_EQ(h.count, 0u);
    EXPECT_TRUE(h.buckets.empty());
}

TEST(Hashtab, RandomOperationsMatchAMapOfStacks) {
    // The fixed seed makes a failing run repeatable.
    std::mt19937 rng(4242);
    hashtab h;
    hashtab_Init(&h, hash_key, same_key, sizeof(Entry), 8191);
    std::map<uint32_t, std::vector<uint32_t>> model;  // key -> ids, oldest first
    size_t count = 0;
    uint32_t next_id = 1;
    for (int step = 0; step < 250000; ++step) {
        unsigned op = rng() % 100;
        uint32_t key = rng() % 120000;
        if (op < 60) {
            Entry e{key, next_id};
            hashtab_Add(&h, &e);
            model[key].push_back(next_id++);
            ++count;
        } else if (op < 75) {
            auto m = model.find(key);
            // A key whose elements were all removed keeps an empty stack in the model, and that
            // counts as a miss just like an unknown key.
            uint32_t expect = m == model.end() || m->second.empty() ? 0 : m->second.back();
            ASSERT_EQ(found_id(&h, key), expect);
        } else if (op < 85) {
            Entry k{key, 0};
            hashtab_Remove(&h, &k);
            auto m = model.find(key);
            if (m != model.end() && !m->second.empty()) m->second.pop_back(), --count;
        } else if (found_id(&h, key) != 0) {
            // Depends on the found_id call in the condition, which has just remembered the newest
            // element of this key.
            hashtab_Remove(&h, nullptr);
            model[key].pop_back();
            --count;
        }
        // Runs at steps 39999, 79999 and so on, six times in all, with 4099 to 16098 buckets and
        // the hash function unchanged.
        if (step % 40000 == 39999) hashtab_Rehash(&h, 4099 + rng() % 12000, nullptr);
        ASSERT_EQ(h.count, count);
    }
    ASSERT_GT(count, 100000u);
    // A full walk sees exactly the model's elements.
    std::map<uint32_t, std::vector<uint32_t>> walked;
    hashtab_iterator it;
    hashtab_InitIterator(&it);
    while (auto* e = static_cast<Entry*>(hashtab_Next(&h, &it))) walked[e->key].push_back(e->id);
    // The model's ids already rise, since next_id only goes up. The walk promises no order among
    // equal elements, so its lists are sorted.
    for (auto& [k, ids] : walked) std::sort(ids.begin(), ids.end());
    // Emptied stacks would make the maps differ, as the walk creates no entry for a key without
    // elements.
    std::erase_if(model, [](const auto& kv) { return kv.second.empty(); });
    EXPECT_EQ(walked, model);
}

}  // namespace
