#pragma once
// dlist: a doubly linked list of fixed-size elements stored by value.
//
// The nodes live in one glist and are addressed by index.  A node index is
// the handle callers keep: it stays valid until that node is removed, even
// when the node storage moves.  Removed nodes go on a free list and are
// reused, the one removed last first, before the storage grows.
//
// Callers walk a list themselves:
//
//     for (ptrdiff_t n = d.head; n != -1; n = dlist_Node(&d, n)->next)
//         use(dlist_Element(&d, n));
//
// Element addresses stay valid until the node is removed or a new node
// makes the storage grow.  Node indices are not checked; asking for the head
// or tail of an empty list is a caller's bug.  Only trivially copyable
// records belong in a dlist; the operations that copy an element in refuse
// any other type at compile time, as glist's do.

#include <cstddef>

#include "general/glist.h"

// The links in front of every element; -1 means none.
struct dlist_node {
    std::ptrdiff_t next;
    std::ptrdiff_t prev;
};

struct dlist {
    glist nodes;                   // node storage: links followed by the element
    std::ptrdiff_t head = -1;      // first node, -1 when empty
    std::ptrdiff_t tail = -1;      // last node, -1 when empty
    std::ptrdiff_t freehead = -1;  // removed nodes, newest first
    std::ptrdiff_t freetail = -1;
    size_t eltsize = 0;  // bytes per element
    size_t count = 0;    // nodes on the list
};

// Makes d empty (freeing any storage it had) for elements of `eltsize`
// bytes; the node storage grows by at least `growsize` nodes at a time.
void dlist_Init(dlist* d, size_t eltsize, size_t growsize);

// The links and the element of node n.
inline dlist_node* dlist_Node(dlist* d, std::ptrdiff_t n) {
    return static_cast<dlist_node*>(glist_Nth(&d->nodes, static_cast<size_t>(n)));
}
inline const dlist_node* dlist_Node(const dlist* d, std::ptrdiff_t n) {
    return static_cast<const dlist_node*>(glist_Nth(&d->nodes, static_cast<size_t>(n)));
}
void* dlist_Element(dlist* d, std::ptrdiff_t n);
const void* dlist_Element(const dlist* d, std::ptrdiff_t n);

namespace dlist_detail {
std::ptrdiff_t append(dlist* d, const void* element);
std::ptrdiff_t prepend(dlist* d, const void* element);
std::ptrdiff_t insert_after(dlist* d, std::ptrdiff_t node, const void* element);
std::ptrdiff_t insert_before(dlist* d, std::ptrdiff_t node, const void* element);
void replace(dlist* d, std::ptrdiff_t node, const void* element);
}  // namespace dlist_detail

// Each of these makes a new node holding a copy of the element (zero bytes
// when `element` is null) and returns its index.  The element may lie inside
// d itself.  Inserting after the tail is appending, before the head
// prepending.
template <class T>
std::ptrdiff_t dlist_Append(dlist* d, const T* element) {
    glist_check_element<T>();
    return dlist_detail::append(d, element);
}
inline std::ptrdiff_t dlist_Append(dlist* d, std::nullptr_t) {
    return dlist_detail::append(d, nullptr);
}
template <class T>
std::ptrdiff_t dlist_Prepend(dlist* d, const T* element) {
    glist_check_element<T>();
    return dlist_detail::prepend(d, element);
}
inline std::ptrdiff_t dlist_Prepend(dlist* d, std::nullptr_t) {
    return dlist_detail::prepend(d, nullptr);
}
template <class T>
std::ptrdiff_t dlist_InsertAfter(dlist* d, std::ptrdiff_t node, const T* element) {
    glist_check_element<T>();
    return dlist_detail::insert_after(d, node, element);
}
inline std::ptrdiff_t dlist_InsertAfter(dlist* d, std::ptrdiff_t node, std::nullptr_t) {
    return dlist_detail::insert_after(d, node, nullptr);
}
template <class T>
std::ptrdiff_t dlist_InsertBefore(dlist* d, std::ptrdiff_t node, const T* element) {
    glist_check_element<T>();
    return dlist_detail::insert_before(d, node, element);
}
inline std::ptrdiff_t dlist_InsertBefore(dlist* d, std::ptrdiff_t node, std::nullptr_t) {
    return dlist_detail::insert_before(d, node, nullptr);
}

// Overwrites the element of the node (zeros when `element` is null).
template <class T>
void dlist_Replace(dlist* d, std::ptrdiff_t node, const T* element) {
    glist_check_element<T>();
    dlist_detail::replace(d, node, element);
}
inline void dlist_Replace(dlist* d, std::ptrdiff_t node, std::nullptr_t) {
    dlist_detail::replace(d, node, nullptr);
}

// Unlinks the node and puts it on the free list.
void dlist_Remove(dlist* d, std::ptrdiff_t node);

// Element address of the head or tail node; the list must not be empty.
void* dlist_Head(dlist* d);
void* dlist_Tail(dlist* d);

// Calls fn(element address) on every element from head to tail.
template <class F>
void dlist_Iterate(dlist* d, F&& fn) {
    for (std::ptrdiff_t n = d->head; n != -1;) {
        std::ptrdiff_t next = dlist_Node(d, n)->next;
        fn(dlist_Element(d, n));
        n = next;
    }
}

// Frees the node storage; d is then empty and may be used again.
void dlist_Destroy(dlist* d);

// Calls `clean` on every element from head to tail, then dlist_Destroy.
void dlist_CleanDestroy(dlist* d, void (*clean)(void* element));
