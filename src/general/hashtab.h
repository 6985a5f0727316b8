#pragma once
// hashtab: the engine's hash table of fixed-size elements stored by value.
//
// The table is a row of buckets, each a doubly linked chain of nodes; the
// nodes of all buckets live in one glist, with removed nodes kept for reuse.
// The user supplies the hash function and the equality test.  Equal elements
// may be added any number of times; lookups find the one added last.  The
// table remembers the element it found or visited last, so that a caller can
// find an element, look at it and then remove exactly that one with
// hashtab_Remove(h, nullptr).
//
// The table starts with the number of buckets hashtab_Init is given and
// doubles it whenever an addition would make the elements outnumber the
// buckets more than twice, so that a bucket holds two elements or fewer on
// average, in a table of a hundred elements as of a million.  Growing relinks the nodes into the
// buckets their hashes name, keeping equal elements in their order; no
// element moves and the remembered one stays remembered.  A walk in progress
// holds the growth back until it ends, so adding during a walk is safe.
// hashtab_Rehash sets the number of buckets outright; later growth starts
// from there.
//
// Elements belong to the table.  A caller gets the address of the copy
// inside it, valid until that element is removed or any element is added
// (the node storage may grow).  Only trivially copyable records belong in a
// table; hashtab_Add refuses any other type at compile time, as glist does.

#include <cstddef>
#include <vector>

#include "general/glist.h"

// Hash of an element, or of a key of the same form.
using hashtab_hash_fn = size_t (*)(const void* element);
// 0 when the key and the element are equal.
using hashtab_compare_fn = int (*)(const void* key, const void* element);

// One bucket: the first and last node of its chain, -1 when it is empty.
struct hashtab_bucket {
    std::ptrdiff_t head = -1;
    std::ptrdiff_t tail = -1;
};

// The links in front of every element: the neighbours in its bucket's chain,
// -1 for none.
struct hashtab_node {
    std::ptrdiff_t next;
    std::ptrdiff_t prev;
};

struct hashtab {
    hashtab_hash_fn hash = nullptr;
    hashtab_compare_fn compare = nullptr;  // null: the elements' bytes are compared
    size_t eltsize = 0;
    size_t count = 0;              // elements in the table; callers read it
    size_t lastbucket = 0;         // where the element found or visited last is
    std::ptrdiff_t lastnode = -1;  // -1: none remembered
    std::vector<hashtab_bucket> buckets;
    glist nodes;                   // every bucket's nodes: links, then the element
    std::ptrdiff_t freehead = -1;  // removed nodes, newest first, linked by next
    size_t walks = 0;              // walks in progress, which hold growth back
    size_t generation = 0;         // changes whenever the buckets are redone
};

// A walk over the table; start it with hashtab_InitIterator.  From its first
// step until it returns null (or the iterator is started again or goes away)
// the walk holds the table's growth back.  An iterator is not copied.
struct hashtab_iterator {
    size_t bucket = 0;
    std::ptrdiff_t node = -1;
    std::ptrdiff_t next = -1;
    hashtab* table = nullptr;  // the table walked, while the walk is in progress
    size_t generation = 0;     // the table's when the walk began

    hashtab_iterator() = default;
    hashtab_iterator(const hashtab_iterator&) = delete;
    hashtab_iterator& operator=(const hashtab_iterator&) = delete;
    ~hashtab_iterator();
};

// Makes h an empty table of `n` buckets (n at least 1) for elements of
// `eltsize` bytes, freeing whatever it held.  A null `compare` compares keys
// and elements byte for byte over eltsize bytes.  Returns n.
size_t hashtab_Init(hashtab* h, hashtab_hash_fn hash, hashtab_compare_fn compare, size_t eltsize,
                    size_t n);

namespace hashtab_detail {
std::ptrdiff_t add(hashtab* h, const void* element);
}  // namespace hashtab_detail

// Adds a copy of the element at the head of its bucket, whether or not an
// equal element is there already.  The element may lie inside the table.
// Returns its node index, which stays the element's until it is removed.
template <class T>
std::ptrdiff_t hashtab_Add(hashtab* h, const T* element) {
    glist_check_element<T>();
    return hashtab_detail::add(h, element);
}

// The element added last among those equal to the key, or null.  A found
// element becomes the remembered one; a miss leaves the memory as it was.
[[nodiscard]] void* hashtab_Find(hashtab* h, const void* key);

// With a key: removes the element hashtab_Find would return, if any.  With
// null: removes the remembered element, if there is one.  Either way the
// removed element is no longer remembered, so a second hashtab_Remove(h,
// nullptr) removes nothing.
void hashtab_Remove(hashtab* h, const void* key);

// Starts a walk (or starts it again from the beginning).
void hashtab_InitIterator(hashtab_iterator* it);

// The next element, bucket by bucket and each bucket from its head, or null
// at the end.  The element returned becomes the remembered one, so that
// hashtab_Remove(h, nullptr) removes it; the walk then goes on with the
// element after it.  Adding elements during a walk may or may not show them;
// removing any other element than the one just visited is not allowed, and
// neither is going on with a walk after hashtab_Rehash.
[[nodiscard]] void* hashtab_Next(hashtab* h, hashtab_iterator* it);

// Calls fn(element address) on every element in walk order.
template <class F>
void hashtab_Map(hashtab* h, F&& fn) {
    hashtab_iterator it;
    hashtab_InitIterator(&it);
    while (void* e = hashtab_Next(h, &it)) fn(e);
}

// Redistributes the elements over `n` buckets (0 keeps the number), hashing
// with `hash` from now on when it is not null.  The count, the order of equal
// elements, the elements' addresses and the remembered element stay.  When
// memory for the new buckets runs out, the table stays as it was.
void hashtab_Rehash(hashtab* h, size_t n, hashtab_hash_fn hash);

// Frees the buckets and the nodes; h is then an empty table with no buckets,
// to be initialised again before use.
void hashtab_Destroy(hashtab* h);

// Calls `clean` on every element (bucket by bucket, head to tail), then
// hashtab_Destroy.
void hashtab_CleanDestroy(hashtab* h, void (*clean)(void* element));

// The common string hash: a value from 1 to 65519, computed on 16-bit words
// (each byte shifted in a bit at a time, the value kept a residue modulo the
// prime 65519 except where a step wrapped).  A null string hashes to 1, the
// empty string too.
[[nodiscard]] unsigned hashtab_StringHash(const char* s);
