#include "general/named_link.h"

#include <cstring>

#include "general/catalog.h"
#include "general/report.h"

namespace {

// Links `node` in just before `at`.
void link_before(named_link* at, named_link* node) {
    node->next = at;
    node->prev = at->prev;
    at->prev->next = node;
    at->prev = node;
}

}  // namespace

void link_append(named_link** head, named_link* node) {
    if (!*head) {
        node->next = node->prev = node;
        *head = node;
        return;
    }
    link_before(*head, node);
}

void link_push(named_link** head, named_link* node) {
    link_append(head, node);
    *head = node;
}

void link_append_named(named_link** head, const char* name, named_link* node) {
    link_append(head, node);
    node->name = name;
}

void link_insert_sorted(named_link** head, named_link* node, link_compare_fn compare) {
    if (!*head) {
        link_append(head, node);
        return;
    }
    named_link* at = *head;
    do {
        if (compare(at, node) >= 1) {
            link_before(at, node);
            if (at == *head) *head = node;
            return;
        }
        at = at->next;
    } while (at != *head);
    link_before(*head, node);  // the new tail
}

void link_remove(named_link** head, named_link* node) {
    // Nulling the links of a lone node that heads some other list would cut
    // that list loose; such a node is left alone.
    if (!node->next || (node->next == node && *head != node)) {
        error_message(MSG_ERROR, CATMSG(26909), node->name ? node->name : "(unnamed)");
        return;
    }
    if (node->next == node) {
        *head = nullptr;
    } else {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        if (*head == node) *head = node->next;
    }
    node->next = node->prev = nullptr;
}

named_link* link_nth(named_link* head, long n) {
    if (!head || n < 1) return nullptr;
    named_link* p = head;
    for (long i = 1; i < n; ++i) {
        p = p->next;
        if (p == head) return nullptr;
    }
    return p;
}

named_link* link_find(named_link* head, const void* key, link_match_fn match) {
    if (!head || !key || !match) return nullptr;
    named_link* p = head;
    do {
        if (match(key, p) == 0) return p;
        p = p->next;
    } while (p != head);
    return nullptr;
}

named_link* link_find_name(named_link* head, const char* key, link_name_compare_fn compare) {
    if (!head || !key) return nullptr;
    if (!compare) compare = [](const char* a, const char* b) { return std::strcmp(a, b); };
    named_link* p = head;
    do {
        if (p->name && compare(p->name, key) == 0) return p;
        p = p->next;
    } while (p != head);
    return nullptr;
}

named_link* link_map(named_link* head, named_link* (*fn)(named_link* node)) {
    named_link* result = nullptr;
    if (!head) return result;
    named_link* p = head;
    do {
        named_link* next = p->next;
        if (named_link* q = fn(p)) link_append(&result, q);
        p = next;
    } while (p != head);
    return result;
}

size_t link_count(const named_link* head) {
    if (!head) return 0;
    size_t n = 0;
    const named_link* p = head;
    do {
        ++n;
        p = p->next;
    } while (p != head);
    return n;
}
