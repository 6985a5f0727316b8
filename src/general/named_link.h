#pragma once
// named_link: circular doubly linked lists of records that begin with a name.
//
// A record joins such a list by deriving from named_link (aliases, user
// functions, interposers, attachments, buttons).  A list is known by a
// pointer to its head node, null when empty; the head's prev is the tail and
// the tail's next is the head, and a single node points at itself.  Nodes
// and their names belong to the caller: these functions only link and unlink,
// and never allocate.  A node is on at most one list at a time.

#include <cstddef>

struct named_link {
    const char* name = nullptr;  // the record's; may be null
    named_link* next = nullptr;  // null while the node is on no list
    named_link* prev = nullptr;
};

// Links the node in as the new tail; an empty list gets it as its head.
void link_append(named_link** head, named_link* node);

// Links the node in before the head and makes it the head.
void link_push(named_link** head, named_link* node);

// link_append, then sets the node's name.
void link_append_named(named_link** head, const char* name, named_link* node);

// Positive when `existing` sorts after `node`.
using link_compare_fn = int (*)(const named_link* existing, const named_link* node);

// Links the node in before the first node from the head that compares
// greater than it, or as the tail when none does; a node put before the head
// becomes the head.  Nodes that compare equal keep the order they were
// inserted in, the new one after them.
void link_insert_sorted(named_link** head, named_link* node, link_compare_fn compare);

// Unlinks the node from the list; the head moves on when it was the head and
// the only node leaves the list empty.  The node's links are then null.
// A node that is plainly not on this list (a lone node that is not the head,
// or a node on no list) is reported as an error and left as it was, so that
// a list it heads elsewhere stays intact.
void link_remove(named_link** head, named_link* node);

// The n-th node counting the head as 1; null when the list has fewer than n
// nodes or n is below 1.
[[nodiscard]] named_link* link_nth(named_link* head, long n);

// 0 when the node matches the key.
using link_match_fn = int (*)(const void* key, const named_link* node);

// The first node from the head that matches the key; null when none does or
// any argument is null.
[[nodiscard]] named_link* link_find(named_link* head, const void* key, link_match_fn match);

// The first node with a name that compares equal (0) to the key; a null
// compare is strcmp.  Null when none does or head or key is null.
using link_name_compare_fn = int (*)(const char* name, const char* key);
[[nodiscard]] named_link* link_find_name(named_link* head, const char* key,
                                         link_name_compare_fn compare);

// A new list of the non-null results of fn on every node from the head, in
// that order.  The results must be nodes on no list.
[[nodiscard]] named_link* link_map(named_link* head, named_link* (*fn)(named_link* node));

// The number of nodes; 0 for an empty list.
[[nodiscard]] size_t link_count(const named_link* head);
