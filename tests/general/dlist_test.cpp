/*
 * Checks a doubly linked list whose nodes lie in one growing storage and are named by integer
 * handles, with -1 for no node. The tests build lists of small records, change them through the
 * handles and compare the contents by walking the links in both directions. One long random run
 * repeats each operation on a std::list and expects the two to agree. Others cover reuse of freed
 * nodes, elements copied from the list itself, and destruction with a cleanup function.
 */
#include "general/dlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

struct Rec {
    uint32_t a, b, c;  // twelve bytes: nodes must still keep every element aligned
    bool operator==(const Rec&) const = default;
};

// The three fields differ, so comparing whole records also notices an element copied only in part.
Rec rec(uint32_t v) {
    return {v, v + 1, v + 2};
}

uint32_t val(dlist* d, std::ptrdiff_t n) {
    return static_cast<Rec*>(dlist_Element(d, n))->a;
}

// The values head to tail, checked against the walk tail to head.
std::vector<uint32_t> walk(dlist* d) {
    std::vector<uint32_t> fwd, back;
    // Both walks end at -1. The second follows prev, so a link mended in one direction only makes
    // the two sequences differ.
    for (std::ptrdiff_t n = d->head; n != -1; n = dlist_Node(d, n)->next) fwd.push_back(val(d, n));
    for (std::ptrdiff_t n = d->tail; n != -1; n = dlist_Node(d, n)->prev) back.push_back(val(d, n));
    std::vector<uint32_t> rev(back.rbegin(), back.rend());
    EXPECT_EQ(fwd, rev);
    // The stored count must agree with the number of nodes reached through the links.
    EXPECT_EQ(fwd.size(), d->count);
    return fwd;
}

TEST(Dlist, InsertsLinkAtBothEndsAndAroundANode) {
    dlist d;
    dlist_Init(&d, sizeof(Rec), 4);
    Rec r2 = rec(2), r4 = rec(4);
    // Handles are kept across later inserts; they name the node, not its position in the list.
    std::ptrdiff_t n2 = dlist_Append(&d, &r2);
    std::ptrdiff_t n4 = dlist_Append(&d, &r4);
    Rec r[] = {rec(0), rec(1), rec(3), rec(5), rec(6)};
    dlist_Prepend(&d, &r[1]);
    dlist_InsertBefore(&d, d.head, &r[0]);  // before the head: a new head
    dlist_InsertAfter(&d, n2, &r[2]);
    dlist_InsertAfter(&d, n4, &r[3]);  // after the tail: a new tail
    // A null element gives a zeroed one, which is the 0 between 3 and 4 in the expected order.
    dlist_InsertBefore(&d, n4, nullptr);
    EXPECT_EQ(walk(&d), (std::vector<uint32_t>{0, 1, 2, 3, 0, 4, 5}));
    EXPECT_EQ(*static_cast<Rec*>(dlist_Head(&d)), rec(0));
    EXPECT_EQ(*static_cast<Rec*>(dlist_Tail(&d)), rec(5));
    // Replacing changes the element and leaves the node in its place: 2 becomes 6, and 4 becomes 0
    // through the null element.
    dlist_Replace(&d, n2, &r[4]);
    dlist_Replace(&d, n4, nullptr);
    EXPECT_EQ(walk(&d), (std::vector<uint32_t>{0, 1, 6, 3, 0, 0, 5}));
}

TEST(Dlist, RemovedNodesAreReusedNewestFirstBeforeTheStorageGrows) {
    dlist d;
    dlist_Init(&d, sizeof(Rec), 4);
    std::ptrdiff_t n[4];
    for (uint32_t i = 0; i < 4; ++i) {
        Rec r = rec(i);
        n[i] = dlist_Append(&d, &r);
    }
    size_t alloc = d.nodes.alloc;
    // Freed nodes are handed out last in, first out: n[1] and then n[3] are removed, so the
    // prepend gets n[3] and the append n[1].
    dlist_Remove(&d, n[1]);
    dlist_Remove(&d, n[3]);
    // Removing the tail moves it back to the node before.
    EXPECT_EQ(d.tail, n[2]);
    Rec r7 = rec(7), r8 = rec(8);
    EXPECT_EQ(dlist_Prepend(&d, &r7), n[3]);
    EXPECT_EQ(dlist_Append(&d, &r8), n[1]);
    EXPECT_EQ(d.nodes.alloc, alloc);
    // Both free nodes are in use again, so the free chain is empty.
    EXPECT_EQ(d.freehead, -1);
    EXPECT_EQ(walk(&d), (std::vector<uint32_t>{7, 0, 2, 8}));
}

TEST(Dlist, RemovingTheOnlyNodeEmptiesTheList) {
    dlist d;
    dlist_Init(&d, sizeof(Rec), 1);
    std::ptrdiff_t n = dlist_Append(&d, nullptr);
    dlist_Remove(&d, n);
    EXPECT_EQ(d.head, -1);
    EXPECT_EQ(d.tail, -1);
    EXPECT_EQ(d.count, 0u);
    EXPECT_TRUE(walk(&d).empty());
}

#ifndef NDEBUG
// Built only without NDEBUG, as the check it expects is a debug one. A second node keeps the list
// from being empty when the removed handle is used again.
TEST(DlistDeathTest, RemovingANodeTwiceStops) {
    dlist d;
    dlist_Init(&d, sizeof(Rec), 4);
    std::ptrdiff_t n = dlist_Append(&d, nullptr);
    dlist_Append(&d, nullptr);
    dlist_Remove(&d, n);
    EXPECT_DEATH(dlist_Remove(&d, n), "removed twice");
}
#endif

TEST(Dlist, ElementTakenFromTheListItselfSurvivesGrowth) {
    dlist d;
    dlist_Init(&d, sizeof(Rec), 1);
    Rec r = rec(5);
    dlist_Append(&d, &r);
    for (int i = 0; i < 10; ++i) {
        // The source pointer lies inside the storage that the append may move, so the element must
        // not be read through a stale address after growth.
        dlist_Append(&d, dlist_Head(&d));  // every append grows the one-step storage
        dlist_Prepend(&d, dlist_Tail(&d));
    }
    for (uint32_t v : walk(&d)) EXPECT_EQ(v, 5u);
}

// The fixed seed makes a failing run repeatable.
TEST(Dlist, RandomOperationsMatchAStdList) {
    std::mt19937 rng(77);
    dlist d;
    dlist_Init(&d, sizeof(Rec), 8);
    std::list<uint32_t> model;
    // Maps each live handle to its element in the model. This works because std::list iterators
    // stay valid until their own element is erased.
    std::unordered_map<std::ptrdiff_t, std::list<uint32_t>::iterator> where;
    std::vector<std::ptrdiff_t> handles;  // live nodes, in no order
    uint32_t next = 0;
    size_t peak = 0;
    // Needs at least one live node; the loop appends whenever handles is empty, so the other
    // branches can call it.
    auto any = [&]() { return handles[rng() % handles.size()]; };
    // Records a new node in both tables after checking that its handle isn't already live. The
    // ASSERT leaves only this lambda, not the test.
    auto keep = [&](std::ptrdiff_t n, std::list<uint32_t>::iterator it) {
        ASSERT_EQ(where.count(n), 0u) << "node " << n << " handed out twice";
        where[n] = it;
        handles.push_back(n);
    };
    for (int step = 0; step < 250000; ++step) {
        unsigned op = rng() % 100;
        uint32_t v = next++;
        Rec r = rec(v);
        // Out of 100 draws, 70 insert, 20 remove and 10 replace. The list thus grows by about half
        // a node per step, some 125000 over the run, which is why more than 100000 are expected at
        // the end.
        if (op < 25 || handles.empty()) {
            keep(dlist_Append(&d, &r), model.insert(model.end(), v));
        } else if (op < 40) {
            keep(dlist_Prepend(&d, &r), model.insert(model.begin(), v));
        } else if (op < 55) {
            std::ptrdiff_t a = any();
            // std::list inserts before the given iterator, so inserting after a node needs the
            // next one.
            keep(dlist_InsertAfter(&d, a, &r), model.insert(std::next(where[a]), v));
        } else if (op < 70) {
            std::ptrdiff_t a = any();
            keep(dlist_InsertBefore(&d, a, &r), model.insert(where[a], v));
        } else if (op < 90) {
            size_t i = rng() % handles.size();
            std::ptrdiff_t a = handles[i];
            dlist_Remove(&d, a);
            // The model's element is erased while where still holds its iterator; the map entry
            // goes afterwards.
            model.erase(where[a]);
            where.erase(a);
            // Filling the hole with the last handle makes removal constant in time; the order of
            // handles doesn't matter.
            handles[i] = handles.back();
            handles.pop_back();
        } else {
            std::ptrdiff_t a = any();
            dlist_Replace(&d, a, &r);
            *where[a] = v;
        }
        peak = std::max(peak, model.size());
        // A full walk is linear in the size, so it's done only on every 50000th step.
        if (step % 50000 == 0) {
            ASSERT_EQ(walk(&d), std::vector<uint32_t>(model.begin(), model.end()));
        }
    }
    ASSERT_GT(model.size(), 100000u);
    ASSERT_EQ(walk(&d), std::vector<uint32_t>(model.begin(), model.end()));
    for (auto [n, it] : where) {
        // Each handle must still lead to its own element after all the growth and reuse.
        ASSERT_EQ(val(&d, n), *it);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(dlist_Element(&d, n)) % alignof(std::max_align_t),
                  0u);
    }
    // Free nodes are always taken before new ones: the storage never held
    // more nodes than were live at once.
    EXPECT_EQ(d.nodes.used, peak);
}

// A global counter, since the cleanup function receives only the element; the test sets it to zero
// before use.
int cleaned = 0;
void count_clean(void*) {
    ++cleaned;
}

TEST(Dlist, IterateAndCleanDestroyGoHeadToTail) {
    dlist d;
    dlist_Init(&d, sizeof(Rec), 2);
    // Prepending 3, 1 and 2 in turn leaves 2, 1, 3 from head to tail.
    for (uint32_t v : {3u, 1u, 2u}) {
        Rec r = rec(v);
        dlist_Prepend(&d, &r);
    }
    std::vector<uint32_t> seen;
    dlist_Iterate(&d, [&](void* e) { seen.push_back(static_cast<Rec*>(e)->a); });
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 1, 3}));
    cleaned = 0;
    dlist_CleanDestroy(&d, count_clean);
    EXPECT_EQ(cleaned, 3);
    EXPECT_EQ(d.head, -1);
    EXPECT_EQ(d.count, 0u);
}

}  // namespace
