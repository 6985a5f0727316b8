#pragma once
// glist: a growable array of fixed-size elements stored by value, and
// gptrlist, a glist of pointers.
//
// Element n lies at glist_Nth(g, n); the elements are copied in and out
// byte for byte, so only trivially copyable records belong in a glist: the
// operations that copy an element in take it by its own type and refuse any
// other type at compile time (an untyped address, such as glist_Nth gives, is
// taken as the bytes of such a record).  The
// storage belongs to the glist and is freed by glist_Destroy or when the
// glist itself goes away; element addresses stay valid until the storage
// grows.  Indices are not checked: callers keep them within 0 to used - 1.
//
// The storage never shrinks.  It grows to the larger of what an operation
// needs and alloc + growsize, and never by less than it already holds, so a
// long run of glist_Add costs amortised constant time per element.  Growth
// that cannot be satisfied raises the system text of ENOMEM with the value
// "glist_Grow".

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <type_traits>

struct glist_storage_free {
    void operator()(unsigned char* p) const { std::free(p); }
};

struct glist {
    size_t used = 0;      // elements in use; callers read it directly
    size_t alloc = 0;     // elements the storage holds
    size_t eltsize = 0;   // bytes per element
    size_t growsize = 0;  // least growth step, in elements
    std::unique_ptr<unsigned char[], glist_storage_free> data;  // null until the first growth
};

// The compile-time check of every container that copies its elements byte
// for byte (glist, dlist, hashtab): a std::string, or any record with a
// destructor or a copy of its own, would be duplicated or torn apart by such
// a copy.
template <class T>
constexpr void glist_check_element() {
    static_assert(std::is_void_v<std::remove_cv_t<T>> || std::is_trivially_copyable_v<T>,
                  "this container copies its elements byte for byte: the element type must be "
                  "trivially copyable");
}

namespace glist_detail {
size_t add(glist* g, const void* element);
void set(glist* g, size_t n, const void* element);
void insert(glist* g, std::ptrdiff_t n, const void* element);
}  // namespace glist_detail

// Makes g empty with no storage (freeing any it had), for elements of
// `eltsize` bytes growing by at least `growsize` elements at a time.
void glist_Init(glist* g, size_t eltsize, size_t growsize);

// Makes room for at least `request` elements and at least alloc + growsize.
void glist_Grow(glist* g, size_t request);

// Appends a copy of the element (zero bytes when `element` is null) and
// returns its index.  The element may lie inside g itself.
template <class T>
size_t glist_Add(glist* g, const T* element) {
    glist_check_element<T>();
    return glist_detail::add(g, element);
}
inline size_t glist_Add(glist* g, std::nullptr_t) {
    return glist_detail::add(g, nullptr);
}

// Stores a copy of the element (or zeros) at index n.  When n is at or past
// the end the list is extended to n + 1 elements; the elements between the
// old end and n are zero bytes.
template <class T>
void glist_Set(glist* g, size_t n, const T* element) {
    glist_check_element<T>();
    glist_detail::set(g, n, element);
}
inline void glist_Set(glist* g, size_t n, std::nullptr_t) {
    glist_detail::set(g, n, nullptr);
}

// Inserts a copy of the element (or zeros) at index n, moving the elements
// from n onwards up by one.  A negative n, or n equal to used, appends.
template <class T>
void glist_Insert(glist* g, std::ptrdiff_t n, const T* element) {
    glist_check_element<T>();
    glist_detail::insert(g, n, element);
}
inline void glist_Insert(glist* g, std::ptrdiff_t n, std::nullptr_t) {
    glist_detail::insert(g, n, nullptr);
}

// Removes element n, moving the elements behind it down by one.
void glist_Remove(glist* g, size_t n);

// Exchanges elements a and b.
void glist_Swap(glist* g, size_t a, size_t b);

// Sorts the elements with qsort and `compare`; equal elements end in no
// particular order.
using glist_compare_fn = int (*)(const void* a, const void* b);
void glist_Sort(glist* g, glist_compare_fn compare);

// Binary search of a list sorted by `compare(key, element)` (negative: the
// key lies to the left).  Returns the index of a matching element, or -1.
using glist_key_compare_fn = int (*)(const void* key, const void* element);
[[nodiscard]] std::ptrdiff_t glist_Bsearch(const glist* g, const void* key,
                                           glist_key_compare_fn compare);

// Address of element n, of the last element (the list must not be empty),
// and of the storage (null before the first growth).
// Where `p` lies inside g's storage (a byte offset), or -1 when it points
// elsewhere; callers keep an element taken from the list itself by its
// offset across a call that may move the storage.
std::ptrdiff_t glist_OffsetOf(const glist* g, const void* p);

inline void* glist_Nth(glist* g, size_t n) {
    return g->data.get() + n * g->eltsize;
}
inline const void* glist_Nth(const glist* g, size_t n) {
    return g->data.get() + n * g->eltsize;
}
inline void* glist_Last(glist* g) {
    return glist_Nth(g, g->used - 1);
}
inline void* glist_Array(glist* g) {
    return g->data.get();
}

// Calls fn(element address) on every element in index order; returns used.
template <class F>
size_t glist_Iterate(glist* g, F&& fn) {
    for (size_t i = 0; i < g->used; ++i) fn(glist_Nth(g, i));
    return g->used;
}

// Frees the storage; g is then empty and may be used again.
void glist_Destroy(glist* g);

// Calls `clean` on every element (to release what the elements own), then
// glist_Destroy.
void glist_CleanDestroy(glist* g, void (*clean)(void* element));

// gptrlist: a glist initialised with element size sizeof(void*).

// Appends the pointer; returns its index.
size_t gptrlist_Add(glist* list, void* p);
// Stores the pointer at index n, extending the list as glist_Set does.
void gptrlist_Set(glist* list, size_t n, void* p);
// The first index from `start` on holding the pointer, or -1.
[[nodiscard]] std::ptrdiff_t gptrlist_Find(const glist* list, const void* p, size_t start);
// Removes the first occurrence of the pointer; 1 when it was there, else 0.
int gptrlist_Remove(glist* list, const void* p);
