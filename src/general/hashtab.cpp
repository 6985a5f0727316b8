#include "general/hashtab.h"

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "general/except.h"

namespace {

constexpr size_t bucket_step = 4;

size_t bucket_of(const hashtab* h, const void* element, size_t nbuckets) {
    return h->hash(element) % nbuckets;
}

bool equal(const hashtab* h, const void* key, const void* element) {
    return h->compare ? h->compare(key, element) == 0 : std::memcmp(key, element, h->eltsize) == 0;
}

// The node of the first element in the key's bucket that equals it, or -1.
std::ptrdiff_t find_node(hashtab* h, const void* key, size_t* bucket) {
    *bucket = bucket_of(h, key, h->buckets.size());
    dlist* d = &h->buckets[*bucket];
    for (std::ptrdiff_t n = d->head; n != -1; n = dlist_Node(d, n)->next) {
        if (equal(h, key, dlist_Element(d, n))) return n;
    }
    return -1;
}

// The bucket row is the one container here not grown through the raising
// allocators; running out of memory for it raises the same way.
void resize_buckets(hashtab* h, size_t n, size_t eltsize) {
    try {
        size_t old = h->buckets.size();
        h->buckets.resize(n);
        for (size_t i = old; i < n; ++i) dlist_Init(&h->buckets[i], eltsize, bucket_step);
    } catch (const std::bad_alloc&) {
        except_RaiseErrno(ENOMEM, "glist_Grow");
    }
}

void forget(hashtab* h) {
    h->lastbucket = 0;
    h->lastnode = -1;
}

}  // namespace

size_t hashtab_Init(hashtab* h, hashtab_hash_fn hash, hashtab_compare_fn compare, size_t eltsize,
                    size_t n) {
    assert(n > 0 && hash);
    h->buckets.clear();
    h->hash = hash;
    h->compare = compare;
    h->eltsize = eltsize;
    h->count = 0;
    forget(h);
    resize_buckets(h, n, eltsize);
    return n;
}

std::ptrdiff_t hashtab_detail::add(hashtab* h, const void* element) {
    size_t b = bucket_of(h, element, h->buckets.size());
    std::ptrdiff_t n = dlist_Prepend(&h->buckets[b], element);
    ++h->count;
    return n;
}

void* hashtab_Find(hashtab* h, const void* key) {
    size_t b;
    std::ptrdiff_t n = find_node(h, key, &b);
    if (n == -1) return nullptr;
    h->lastbucket = b;
    h->lastnode = n;
    return dlist_Element(&h->buckets[b], n);
}

void hashtab_Remove(hashtab* h, const void* key) {
    size_t b = h->lastbucket;
    std::ptrdiff_t n = h->lastnode;
    if (key) n = find_node(h, key, &b);
    if (n == -1) return;
    dlist_Remove(&h->buckets[b], n);
    --h->count;
    // A removed node goes on its bucket's free list; remembering it would let
    // a later removal without a key take it off the list a second time.
    if (b == h->lastbucket && n == h->lastnode) forget(h);
}

void hashtab_InitIterator(hashtab_iterator* it) {
    *it = hashtab_iterator{};
}

void* hashtab_Next(hashtab* h, hashtab_iterator* it) {
    while (it->bucket < h->buckets.size()) {
        dlist* d = &h->buckets[it->bucket];
        // The successor was noted when the current element was handed out, so
        // that removing that element does not lose the rest of the bucket.
        std::ptrdiff_t n = it->node < 0 ? d->head : it->next;
        if (n == -1) {
            ++it->bucket;
            it->node = -1;
            continue;
        }
        it->node = n;
        it->next = dlist_Node(d, n)->next;
        h->lastbucket = it->bucket;
        h->lastnode = n;
        return dlist_Element(d, n);
    }
    return nullptr;
}

void hashtab_Rehash(hashtab* h, size_t n, hashtab_hash_fn hash) {
    size_t old = h->buckets.size();
    if (n == 0) n = old;
    if (n > old) resize_buckets(h, n, h->eltsize);
    if (hash) h->hash = hash;
    // Each bucket is taken from its tail, so that the elements moved to the
    // head of another bucket keep their order there: of equal elements, the
    // one added last must stay the one found first.
    for (size_t j = 0; j < old; ++j) {
        dlist* from = &h->buckets[j];
        for (std::ptrdiff_t node = from->tail; node != -1;) {
            std::ptrdiff_t prev = dlist_Node(from, node)->prev;
            const void* e = dlist_Element(from, node);
            size_t b = bucket_of(h, e, n);
            if (b != j) {
                dlist_Prepend(&h->buckets[b], e);
                dlist_Remove(from, node);
            }
            node = prev;
        }
    }
    if (n < old) h->buckets.resize(n);
    forget(h);
}

void hashtab_Destroy(hashtab* h) {
    h->buckets.clear();
    h->buckets.shrink_to_fit();
    h->count = 0;
    forget(h);
}

void hashtab_CleanDestroy(hashtab* h, void (*clean)(void* element)) {
    for (dlist& d : h->buckets) dlist_Iterate(&d, clean);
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
