#include "general/hashtab.h"

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "general/except.h"

namespace {

// Growth doubles the buckets before the elements would outnumber them more
// than this many times over.
constexpr size_t max_load = 2;
constexpr size_t node_step = 16;

// Links and element share one node; the element starts on a boundary good for
// any record, and so does every node.
constexpr size_t node_align = alignof(std::max_align_t);
constexpr size_t element_offset = (sizeof(hashtab_node) + node_align - 1) / node_align * node_align;

// A node on the free list carries this in prev, so that removing it a second
// time is caught.
constexpr std::ptrdiff_t freed_mark = -2;

size_t node_size(size_t eltsize) {
    return (element_offset + eltsize + node_align - 1) / node_align * node_align;
}

hashtab_node* node_at(hashtab* h, std::ptrdiff_t n) {
    return static_cast<hashtab_node*>(glist_Nth(&h->nodes, static_cast<size_t>(n)));
}

void* element_at(hashtab* h, std::ptrdiff_t n) {
    return static_cast<unsigned char*>(glist_Nth(&h->nodes, static_cast<size_t>(n))) +
           element_offset;
}

size_t bucket_of(const hashtab* h, const void* element, size_t nbuckets) {
    return h->hash(element) % nbuckets;
}

bool equal(const hashtab* h, const void* key, const void* element) {
    return h->compare ? h->compare(key, element) == 0 : std::memcmp(key, element, h->eltsize) == 0;
}

// The node of the first element in the key's bucket that equals it, or -1.
std::ptrdiff_t find_node(hashtab* h, const void* key, size_t* bucket) {
    *bucket = bucket_of(h, key, h->buckets.size());
    for (std::ptrdiff_t n = h->buckets[*bucket].head; n != -1; n = node_at(h, n)->next) {
        if (equal(h, key, element_at(h, n))) return n;
    }
    return -1;
}

// The bucket row is the one container here not grown through the raising
// allocators; running out of memory for it raises the same way.
std::vector<hashtab_bucket> new_row(size_t n) {
    try {
        return std::vector<hashtab_bucket>(n);
    } catch (const std::bad_alloc&) {
        except_RaiseErrno(ENOMEM, "glist_Grow");
    } catch (const std::length_error&) {
        except_RaiseErrno(ENOMEM, "glist_Grow");
    }
}


// A node holding a copy of the element: a removed one, or a new one.  The
// links are left for the caller to set.
std::ptrdiff_t take_node(hashtab* h, const void* element) {
    std::ptrdiff_t n = h->freehead;
    if (n == -1) {
        std::ptrdiff_t off = glist_OffsetOf(&h->nodes, element);
        n = static_cast<std::ptrdiff_t>(glist_Add(&h->nodes, nullptr));
        if (off >= 0) element = h->nodes.data.get() + off;
    } else {
        h->freehead = node_at(h, n)->next;
    }
    std::memmove(element_at(h, n), element, h->eltsize);
    return n;
}

void link_at_head(hashtab_bucket& b, hashtab* h, std::ptrdiff_t n) {
    hashtab_node* node = node_at(h, n);
    node->next = b.head;
    node->prev = -1;
    if (b.head == -1)
        b.tail = n;
    else
        node_at(h, b.head)->prev = n;
    b.head = n;
}

void link_at_tail(hashtab_bucket& b, hashtab* h, std::ptrdiff_t n) {
    hashtab_node* node = node_at(h, n);
    node->next = -1;
    node->prev = b.tail;
    if (b.tail == -1)
        b.head = n;
    else
        node_at(h, b.tail)->next = n;
    b.tail = n;
}

void forget(hashtab* h) {
    h->lastbucket = 0;
    h->lastnode = -1;
}

// Relinks every node into a new row of n buckets.  Each old chain is taken
// from head to tail onto the tails of the new ones, so that equal elements,
// which share a chain, keep their order: the one added last stays the one
// found first.  Only the new row is allocated, before anything changes, so
// running out of memory leaves the table as it was; the nodes stay where
// they are.
void redistribute(hashtab* h, size_t n) {
    std::vector<hashtab_bucket> row = new_row(n);
    for (const hashtab_bucket& old : h->buckets) {
        for (std::ptrdiff_t node = old.head; node != -1;) {
            std::ptrdiff_t next = node_at(h, node)->next;
            link_at_tail(row[bucket_of(h, element_at(h, node), n)], h, node);
            node = next;
        }
    }
    h->buckets.swap(row);
    if (h->lastnode != -1) h->lastbucket = bucket_of(h, element_at(h, h->lastnode), n);
    ++h->generation;
}

}  // namespace

size_t hashtab_Init(hashtab* h, hashtab_hash_fn hash, hashtab_compare_fn compare, size_t eltsize,
                    size_t n) {
    assert(n > 0 && hash);
    h->buckets = new_row(n);
    glist_Init(&h->nodes, node_size(eltsize), node_step);
    h->freehead = -1;
    h->hash = hash;
    h->compare = compare;
    h->eltsize = eltsize;
    h->count = 0;
    forget(h);
    ++h->generation;
    return n;
}

std::ptrdiff_t hashtab_detail::add(hashtab* h, const void* element) {
    // Relinking moves no node, so an element of the table itself stays put.
    size_t n = h->buckets.size();
    assert(n > 0 && "hashtab used before hashtab_Init");
    if (h->walks == 0 && h->count >= max_load * n && n <= SIZE_MAX / 4 / sizeof(hashtab_bucket))
        redistribute(h, 2 * n);
    std::ptrdiff_t node = take_node(h, element);
    link_at_head(h->buckets[bucket_of(h, element_at(h, node), h->buckets.size())], h, node);
    ++h->count;
    return node;
}

void* hashtab_Find(hashtab* h, const void* key) {
    size_t b;
    std::ptrdiff_t n = find_node(h, key, &b);
    if (n == -1) return nullptr;
    h->lastbucket = b;
    h->lastnode = n;
    return element_at(h, n);
}

void hashtab_Remove(hashtab* h, const void* key) {
    size_t b = h->lastbucket;
    std::ptrdiff_t n = h->lastnode;
    if (key) n = find_node(h, key, &b);
    if (n == -1) return;
    hashtab_node* node = node_at(h, n);
    assert(node->prev != freed_mark && "hashtab element removed twice");
    hashtab_bucket& bucket = h->buckets[b];
    if (node->prev == -1)
        bucket.head = node->next;
    else
        node_at(h, node->prev)->next = node->next;
    if (node->next == -1)
        bucket.tail = node->prev;
    else
        node_at(h, node->next)->prev = node->prev;
    node->next = h->freehead;
    node->prev = freed_mark;
    h->freehead = n;
    --h->count;
    // Remembering a removed node would let a later removal without a key
    // take it off the free list a second time.
    if (n == h->lastnode) forget(h);
}

hashtab_iterator::~hashtab_iterator() {
    if (table) --table->walks;
}

void hashtab_InitIterator(hashtab_iterator* it) {
    if (it->table) --it->table->walks;
    it->bucket = 0;
    it->node = it->next = -1;
    it->table = nullptr;
}

void* hashtab_Next(hashtab* h, hashtab_iterator* it) {
    if (!it->table) {
        if (it->bucket >= h->buckets.size()) return nullptr;  // over, or nothing to walk
        it->table = h;
        it->generation = h->generation;
        ++h->walks;
    }
    assert(it->table == h && "hashtab walk of another table");
    assert(it->generation == h->generation && "hashtab walk went on after the table was rehashed");
    while (it->bucket < h->buckets.size()) {
        // The successor was noted when the current element was handed out, so
        // that removing that element does not lose the rest of the bucket.
        std::ptrdiff_t n = it->node < 0 ? h->buckets[it->bucket].head : it->next;
        if (n == -1) {
            ++it->bucket;
            it->node = -1;
            continue;
        }
        it->node = n;
        it->next = node_at(h, n)->next;
        h->lastbucket = it->bucket;
        h->lastnode = n;
        return element_at(h, n);
    }
    // The walk is over, for good until it is started again, and the table
    // may grow again.
    it->bucket = SIZE_MAX;
    --h->walks;
    it->table = nullptr;
    return nullptr;
}

void hashtab_Rehash(hashtab* h, size_t n, hashtab_hash_fn hash) {
    if (n == 0) n = h->buckets.size();
    hashtab_hash_fn old = h->hash;
    if (hash) h->hash = hash;
    try {
        redistribute(h, n);
    } catch (...) {
        h->hash = old;
        throw;
    }
}

void hashtab_Destroy(hashtab* h) {
    std::vector<hashtab_bucket>().swap(h->buckets);
    glist_Destroy(&h->nodes);
    h->freehead = -1;
    h->count = 0;
    forget(h);
    ++h->generation;
}

void hashtab_CleanDestroy(hashtab* h, void (*clean)(void* element)) {
    for (const hashtab_bucket& b : h->buckets) {
        for (std::ptrdiff_t n = b.head; n != -1; n = node_at(h, n)->next) clean(element_at(h, n));
    }
    hashtab_Destroy(h);
}

unsigned hashtab_StringHash(const char* s) {
    if (!s) return 1;
    // Every step wraps at 16 bits; adding 17 to a value of 65519 or more is
    // subtracting 65519 modulo 65536.
    uint16_t h = 0;
    for (auto* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        for (int i = 0; i < 8; ++i) {
            h = static_cast<uint16_t>(h << 1);
            if (h >= 65519) h = static_cast<uint16_t>(h + 17);
        }
        h = static_cast<uint16_t>(h + *p);
        if (h >= 65519) h = static_cast<uint16_t>(h + 17);
    }
    return static_cast<unsigned>(h) + 1;
}
