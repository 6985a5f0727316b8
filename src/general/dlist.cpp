/*
 * Keeps links and element bytes together in one growable array and does all linking by index, so
 * growth never leaves a stale link. The insert operations get a filled node from take_node, which
 * prefers the free list that dlist_Remove feeds, and then set the links themselves. The ends must
 * agree whenever an operation returns: an empty list has head and tail at -1, a one-node list has
 * both at the same index.
 */
#include "general/dlist.h"

#include <cassert>
#include <cstring>
#include <functional>

namespace {

// Links and element share one node; the element starts on a boundary good for
// any record, and so does every node.
constexpr size_t node_align = alignof(std::max_align_t);
constexpr size_t element_offset = (sizeof(dlist_node) + node_align - 1) / node_align * node_align;

// A node on the free list carries this in prev, so that removing it a second
// time is caught.
constexpr std::ptrdiff_t freed_mark = -2;

// Rounded up so that the next node in the array is aligned too. With 16-byte links and 16-byte
// alignment, a 5-byte element gives (16 + 5 + 15) / 16 * 16 = 32.
size_t node_size(size_t eltsize) {
    return (element_offset + eltsize + node_align - 1) / node_align * node_align;
}

// Gives the byte offset of p within the allocated node storage, or -1 when p is null or lies
// elsewhere. std::less orders even unrelated pointers, which a plain < does not promise.
std::ptrdiff_t offset_in(const dlist* d, const void* p) {
    if (!p || !d->nodes.data) return -1;
    auto* b = static_cast<const unsigned char*>(p);
    const unsigned char* lo = d->nodes.data.get();
    const unsigned char* hi = lo + d->nodes.alloc * d->nodes.eltsize;
    std::less<const unsigned char*> before;
    if (before(b, lo) || !before(b, hi)) return -1;
    return b - lo;
}

// Uses memmove because the source may be the node's own element, as when an element is replaced
// with itself.
void fill(dlist* d, std::ptrdiff_t n, const void* element) {
    void* dst = dlist_Element(d, n);
    if (element)
        std::memmove(dst, element, d->eltsize);
    else
        std::memset(dst, 0, d->eltsize);
}

// Takes a node from the free list, or adds one, and fills it.  The links are
// left for the caller to set.
std::ptrdiff_t take_node(dlist* d, const void* element) {
    std::ptrdiff_t n;
    if (d->freehead == -1) {
        // The offset must be taken before glist_Add: growth may move the storage, and an element
        // inside it is then found again from the new base.
        std::ptrdiff_t off = offset_in(d, element);
        n = static_cast<std::ptrdiff_t>(glist_Add(&d->nodes, nullptr));
        if (off >= 0) element = d->nodes.data.get() + off;
    } else {
        n = d->freehead;
        d->freehead = dlist_Node(d, n)->next;
        if (d->freehead == -1) d->freetail = -1;
    }
    fill(d, n, element);
    ++d->count;
    return n;
}

}  // namespace

void dlist_Init(dlist* d, size_t eltsize, size_t growsize) {
    glist_Init(&d->nodes, node_size(eltsize), growsize);
    d->head = d->tail = d->freehead = d->freetail = -1;
    d->eltsize = eltsize;
    d->count = 0;
}

void* dlist_Element(dlist* d, std::ptrdiff_t n) {
    return static_cast<unsigned char*>(glist_Nth(&d->nodes, static_cast<size_t>(n))) +
           element_offset;
}

const void* dlist_Element(const dlist* d, std::ptrdiff_t n) {
    return static_cast<const unsigned char*>(glist_Nth(&d->nodes, static_cast<size_t>(n))) +
           element_offset;
}

std::ptrdiff_t dlist_detail::append(dlist* d, const void* element) {
    std::ptrdiff_t n = take_node(d, element);
    dlist_node* node = dlist_Node(d, n);
    node->next = -1;
    node->prev = d->tail;
    if (d->tail == -1)
        d->head = n;
    else
        dlist_Node(d, d->tail)->next = n;
    d->tail = n;
    return n;
}

std::ptrdiff_t dlist_detail::prepend(dlist* d, const void* element) {
    std::ptrdiff_t n = take_node(d, element);
    dlist_node* node = dlist_Node(d, n);
    node->next = d->head;
    node->prev = -1;
    if (d->head == -1)
        d->tail = n;
    else
        dlist_Node(d, d->head)->prev = n;
    d->head = n;
    return n;
}

std::ptrdiff_t dlist_detail::insert_after(dlist* d, std::ptrdiff_t a, const void* element) {
    // Past this test a has a successor, so node->next below is a real index and the tail stays as
    // it is.
    if (a == d->tail) return append(d, element);
    std::ptrdiff_t n = take_node(d, element);
    // Taking the node may have moved the storage: no node address is kept
    // across it.
    dlist_node* na = dlist_Node(d, a);
    dlist_node* node = dlist_Node(d, n);
    node->next = na->next;
    node->prev = a;
    na->next = n;
    dlist_Node(d, node->next)->prev = n;
    return n;
}

std::ptrdiff_t dlist_detail::insert_before(dlist* d, std::ptrdiff_t a, const void* element) {
    if (a == d->head) return prepend(d, element);
    std::ptrdiff_t n = take_node(d, element);
    dlist_node* na = dlist_Node(d, a);
    dlist_node* node = dlist_Node(d, n);
    node->next = a;
    node->prev = na->prev;
    na->prev = n;
    dlist_Node(d, node->prev)->next = n;
    return n;
}

void dlist_detail::replace(dlist* d, std::ptrdiff_t node, const void* element) {
    fill(d, node, element);
}

void dlist_Remove(dlist* d, std::ptrdiff_t n) {
    dlist_node* node = dlist_Node(d, n);
    // The mark lasts only while the node is on the free list; once the node is reused, its prev is
    // a normal link again.
    assert(node->prev != freed_mark && "dlist node removed twice");
    if (node->prev == -1)
        d->head = node->next;
    else
        dlist_Node(d, node->prev)->next = node->next;
    if (node->next == -1)
        d->tail = node->prev;
    else
        dlist_Node(d, node->next)->prev = node->prev;

    // From here next leads along the free list, so a walk that removes nodes must read next
    // beforehand. Removing 3 and then 5 leaves freehead 5 and freetail 3, and the next insertion
    // reuses 5.
    node->next = d->freehead;
    node->prev = freed_mark;
    if (d->freehead == -1) d->freetail = n;
    d->freehead = n;
    --d->count;
}

void* dlist_Head(dlist* d) {
    assert(d->head != -1);
    return dlist_Element(d, d->head);
}

void* dlist_Tail(dlist* d) {
    assert(d->tail != -1);
    return dlist_Element(d, d->tail);
}

void dlist_Destroy(dlist* d) {
    glist_Destroy(&d->nodes);
    d->head = d->tail = d->freehead = d->freetail = -1;
    d->count = 0;
}

void dlist_CleanDestroy(dlist* d, void (*clean)(void* element)) {
    // Visits only nodes still on the list, so whatever a removed element owned must be released by
    // whoever removed it.
    dlist_Iterate(d, clean);
    dlist_Destroy(d);
}
