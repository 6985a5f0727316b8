#include "general/named_link.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "general/report.h"
#include "support/gui_fake.h"

namespace {

struct Item : named_link {
    int id = 0;
};

// Owns the records; lists only link them.
struct Items {
    std::deque<Item> store;
    Item* make(const char* name, int id = 0) {
        Item& it = store.emplace_back();
        it.name = name;
        it.id = id;
        return &it;
    }
};

std::string names(named_link* head) {
    std::string out;
    if (!head) return out;
    named_link* p = head;
    do {
        // Both directions must agree on every step.
        EXPECT_EQ(p->next->prev, p);
        out += p->name ? p->name : "-";
        p = p->next;
    } while (p != head);
    return out;
}

int by_name(const named_link* a, const named_link* b) {
    return std::strcmp(a->name, b->name);
}

named_link* list_of(Items& items, const char* letters) {
    named_link* head = nullptr;
    for (const char* c = letters; *c; ++c) {
        static const char* const one[] = {"a", "b", "c", "d", "e"};
        link_append(&head, items.make(one[*c - 'a']));
    }
    return head;
}

TEST(NamedLink, AppendAndPushKeepTheCircleBothWays) {
    Items items;
    named_link* head = nullptr;
    Item* b = items.make("b");
    link_append(&head, b);
    EXPECT_EQ(b->next, b);
    EXPECT_EQ(b->prev, b);
    link_append(&head, items.make("c"));
    link_push(&head, items.make("a"));
    Item* d = items.make(nullptr);
    link_append_named(&head, "d", d);
    EXPECT_EQ(names(head), "abcd");
    EXPECT_EQ(head->prev, d);
    EXPECT_EQ(link_count(head), 4u);
    EXPECT_EQ(link_count(nullptr), 0u);
}

TEST(NamedLink, InsertSortedPlacesByCompare) {
    struct Case {
        const char* list;
        const char* add;
        const char* expect;
    } cases[] = {
        {"", "b", "b"},     {"ac", "b", "abc"}, {"bc", "a", "abc"},
        {"bc", "d", "bcd"}, {"b", "a", "ab"},   {"b", "c", "bc"},
    };
    for (const Case& c : cases) {
        Items items;
        named_link* head = list_of(items, c.list);
        named_link* old_head = head;
        Item* node = items.make(c.add);
        link_insert_sorted(&head, node, by_name);
        EXPECT_EQ(names(head), c.expect) << c.list << " + " << c.add;
        EXPECT_EQ(head, c.expect[0] == c.add[0] ? node : old_head);
    }
}

TEST(NamedLink, InsertSortedKeepsEqualNodesInInsertionOrder) {
    Items items;
    named_link* head = nullptr;
    for (int id : {1, 2, 3}) link_insert_sorted(&head, items.make("m", id), by_name);
    link_insert_sorted(&head, items.make("z", 4), by_name);
    link_insert_sorted(&head, items.make("a", 5), by_name);
    link_insert_sorted(&head, items.make("m", 6), by_name);
    std::vector<int> ids;
    named_link* p = head;
    do {
        ids.push_back(static_cast<Item*>(p)->id);
        p = p->next;
    } while (p != head);
    EXPECT_EQ(ids, (std::vector<int>{5, 1, 2, 3, 6, 4}));
}

TEST(NamedLink, RemoveUnlinksAndMovesTheHead) {
    struct Case {
        const char* list;
        int nth;  // the node removed, counting the head as 1
        const char* expect;
    } cases[] = {
        {"a", 1, ""}, {"abc", 1, "bc"}, {"abc", 2, "ac"}, {"abc", 3, "ab"}, {"ab", 2, "a"}};
    for (const Case& c : cases) {
        Items items;
        named_link* head = list_of(items, c.list);
        named_link* node = link_nth(head, c.nth);
        link_remove(&head, node);
        EXPECT_EQ(names(head), c.expect) << c.list << " - " << c.nth;
        EXPECT_EQ(node->next, nullptr);
        EXPECT_EQ(node->prev, nullptr);
    }
}

TEST(NamedLink, RemovingANodeOfAnotherListIsReportedAndChangesNothing) {
    GuiFake gui;
    Items items;
    named_link* here = list_of(items, "ab");
    named_link* elsewhere = nullptr;
    Item* lone = items.make("c");
    link_append(&elsewhere, lone);

    link_remove(&here, lone);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].level, MSG_ERROR);
    EXPECT_NE(gui.rec().boxes[0].text.find("c"), std::string::npos);
    // The other list still has its node, linked to itself.
    EXPECT_EQ(lone->next, lone);
    EXPECT_EQ(lone->prev, lone);
    EXPECT_EQ(names(elsewhere), "c");
    EXPECT_EQ(names(here), "ab");

    // So is a node that was never linked, or was unlinked already.
    Item* loose = items.make("d");
    link_remove(&here, loose);
    named_link* b = link_nth(here, 2);
    link_remove(&here, b);
    link_remove(&here, b);
    EXPECT_EQ(gui.rec().boxes.size(), 3u);
    EXPECT_EQ(names(here), "a");
}

TEST(NamedLink, NthCountsFromOneWithinTheList) {
    Items items;
    named_link* head = list_of(items, "ab");
    EXPECT_EQ(link_nth(head, 1), head);
    EXPECT_EQ(link_nth(head, 2), head->next);
    EXPECT_EQ(link_nth(head, 3), nullptr);
    EXPECT_EQ(link_nth(head, 0), nullptr);
    EXPECT_EQ(link_nth(head, -1), nullptr);
    EXPECT_EQ(link_nth(nullptr, 1), nullptr);
}

int match_id(const void* key, const named_link* node) {
    return *static_cast<const int*>(key) != static_cast<const Item*>(node)->id;
}

TEST(NamedLink, FindAndFindNameReturnTheFirstMatch) {
    Items items;
    named_link* head = nullptr;
    link_append(&head, items.make("Alpha", 1));
    link_append(&head, items.make(nullptr, 2));
    link_append(&head, items.make("beta", 3));
    link_append(&head, items.make("alpha", 4));

    int two = 2, five = 5;
    EXPECT_EQ(static_cast<Item*>(link_find(head, &two, match_id))->id, 2);
    EXPECT_EQ(link_find(head, &five, match_id), nullptr);
    EXPECT_EQ(link_find(nullptr, &two, match_id), nullptr);
    EXPECT_EQ(link_find(head, nullptr, match_id), nullptr);
    EXPECT_EQ(link_find(head, &two, nullptr), nullptr);

    EXPECT_EQ(static_cast<Item*>(link_find_name(head, "alpha", nullptr))->id, 4);
    EXPECT_EQ(static_cast<Item*>(link_find_name(head, "alpha", strcasecmp))->id, 1);
    EXPECT_EQ(static_cast<Item*>(link_find_name(head, "beta", nullptr))->id, 3);
    EXPECT_EQ(link_find_name(head, "gamma", nullptr), nullptr);
    EXPECT_EQ(link_find_name(head, nullptr, nullptr), nullptr);
    EXPECT_EQ(link_find_name(nullptr, "beta", nullptr), nullptr);
}

Items* map_store = nullptr;
named_link* copy_odd(named_link* node) {
    auto* it = static_cast<Item*>(node);
    return it->id % 2 ? map_store->make(it->name, it->id * 10) : nullptr;
}

TEST(NamedLink, MapBuildsANewListOfTheResultsInOrder) {
    Items items;
    map_store = &items;
    named_link* head = nullptr;
    for (int id : {1, 2, 3, 5}) link_append(&head, items.make("x", id));
    named_link* mapped = link_map(head, copy_odd);
    std::vector<int> ids;
    named_link* p = mapped;
    do {
        ids.push_back(static_cast<Item*>(p)->id);
        p = p->next;
    } while (p != mapped);
    EXPECT_EQ(ids, (std::vector<int>{10, 30, 50}));
    EXPECT_EQ(link_count(head), 4u);
    EXPECT_EQ(link_map(nullptr, copy_odd), nullptr);
}

}  // namespace
