#include "general/glist.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>

#include "general/except.h"

namespace {

constexpr const char grow_tag[] = "glist_Grow";

void put(glist* g, size_t n, const void* element) {
    void* dst = glist_Nth(g, n);
    if (element)
        std::memmove(dst, element, g->eltsize);
    else
        std::memset(dst, 0, g->eltsize);
}

// Grows for one more element, keeping `element` pointing at the same bytes
// when it lay inside the storage.
const void* grow_for_one(glist* g, const void* element) {
    if (g->used < g->alloc) return element;
    std::ptrdiff_t off = glist_OffsetOf(g, element);
    glist_Grow(g, g->used + 1);
    return off < 0 ? element : g->data.get() + off;
}

}  // namespace

std::ptrdiff_t glist_OffsetOf(const glist* g, const void* p) {
    if (!p || !g->data) return -1;
    auto* b = static_cast<const unsigned char*>(p);
    const unsigned char* lo = g->data.get();
    const unsigned char* hi = lo + g->alloc * g->eltsize;
    std::less<const unsigned char*> before;
    if (before(b, lo) || !before(b, hi)) return -1;
    return b - lo;
}

void glist_Init(glist* g, size_t eltsize, size_t growsize) {
    g->used = 0;
    g->alloc = 0;
    g->eltsize = eltsize;
    g->growsize = growsize;
    g->data.reset();
}

void glist_Grow(glist* g, size_t request) {
    // Doubling on top of the fixed step keeps long runs of additions linear.
    size_t step = g->growsize > g->alloc ? g->growsize : g->alloc;
    size_t want = g->alloc + step;
    if (want < request) want = request;
    if (want == 0) want = 1;
    if (g->eltsize != 0 && want > SIZE_MAX / g->eltsize) except_RaiseErrno(ENOMEM, grow_tag);
    void* p = erealloc(g->data.get(), want * g->eltsize, grow_tag);
    (void)g->data.release();
    g->data.reset(static_cast<unsigned char*>(p));
    g->alloc = want;
}

size_t glist_detail::add(glist* g, const void* element) {
    element = grow_for_one(g, element);
    put(g, g->used, element);
    return g->used++;
}

void glist_detail::set(glist* g, size_t n, const void* element) {
    if (n >= g->used) {
        if (n >= g->alloc) {
            std::ptrdiff_t off = glist_OffsetOf(g, element);
            glist_Grow(g, n + 1);
            if (off >= 0) element = g->data.get() + off;
        }
        std::memset(glist_Nth(g, g->used), 0, (n - g->used) * g->eltsize);
        g->used = n + 1;
    }
    put(g, n, element);
}

void glist_detail::insert(glist* g, std::ptrdiff_t n, const void* element) {
    if (n < 0 || static_cast<size_t>(n) == g->used) {
        add(g, element);
        return;
    }
    assert(static_cast<size_t>(n) < g->used);
    element = grow_for_one(g, element);
    std::ptrdiff_t off = glist_OffsetOf(g, element);
    auto at = static_cast<size_t>(n);
    std::memmove(glist_Nth(g, at + 1), glist_Nth(g, at), (g->used - at) * g->eltsize);
    // An element taken from behind n has just moved up by one place.
    if (off >= static_cast<std::ptrdiff_t>(at * g->eltsize))
        element = g->data.get() + off + g->eltsize;
    ++g->used;
    put(g, at, element);
}

void glist_Remove(glist* g, size_t n) {
    assert(n < g->used);
    std::memmove(glist_Nth(g, n), glist_Nth(g, n + 1), (g->used - n - 1) * g->eltsize);
    --g->used;
}

void glist_Swap(glist* g, size_t a, size_t b) {
    if (a == b) return;
    auto* pa = static_cast<unsigned char*>(glist_Nth(g, a));
    auto* pb = static_cast<unsigned char*>(glist_Nth(g, b));
    std::swap_ranges(pa, pa + g->eltsize, pb);
}

void glist_Sort(glist* g, glist_compare_fn compare) {
    if (g->used > 1) std::qsort(g->data.get(), g->used, g->eltsize, compare);
}

std::ptrdiff_t glist_Bsearch(const glist* g, const void* key, glist_key_compare_fn compare) {
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(g->used) - 1;
    while (low <= high) {
        std::ptrdiff_t mid = low + (high - low) / 2;
        int r = compare(key, glist_Nth(g, static_cast<size_t>(mid)));
        if (r < 0)
            high = mid - 1;
        else if (r > 0)
            low = mid + 1;
        else
            return mid;
    }
    return -1;
}

void glist_Destroy(glist* g) {
    g->data.reset();
    g->used = 0;
    g->alloc = 0;
}

void glist_CleanDestroy(glist* g, void (*clean)(void* element)) {
    for (size_t i = 0; i < g->used; ++i) clean(glist_Nth(g, i));
    glist_Destroy(g);
}

size_t gptrlist_Add(glist* list, void* p) {
    assert(list->eltsize == sizeof p);
    return glist_Add(list, &p);
}

void gptrlist_Set(glist* list, size_t n, void* p) {
    assert(list->eltsize == sizeof p);
    glist_Set(list, n, &p);
}

std::ptrdiff_t gptrlist_Find(const glist* list, const void* p, size_t start) {
    for (size_t i = start; i < list->used; ++i) {
        if (*static_cast<void* const*>(glist_Nth(list, i)) == p)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

int gptrlist_Remove(glist* list, const void* p) {
    std::ptrdiff_t i = gptrlist_Find(list, p, 0);
    if (i < 0) return 0;
    glist_Remove(list, static_cast<size_t>(i));
    return 1;
}
