#include "general/ovmem.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "general/strfmt.h"

namespace {

// The header keeps the caller's part of the block aligned for any type.
struct alignas(std::max_align_t) Header {
    Header* next;  // the next older tracked block
};

// The tracked heap's part of the engine record: the chain, newest first.
// An engine that ends frees what is still tracked.
struct TrackedHeap {
    Header* chain = nullptr;
    TrackedHeap() = default;
    TrackedHeap(const TrackedHeap&) = delete;
    TrackedHeap& operator=(const TrackedHeap&) = delete;
    ~TrackedHeap() {
        while (chain) {
            Header* h = chain;
            chain = h->next;
            std::free(h);
        }
    }
};

Header*& chain_head() { return ov_state<TrackedHeap>().chain; }

// Where the trace and the dump go: the engine record's, so that each fresh
// engine has the outputs its language core installs.
struct HeapOutput {
    OvMemOutput out;
};

const OvMemOutput& output() { return ov_state<HeapOutput>().out; }

void* user_part(Header* h) {
    return reinterpret_cast<char*>(h) + sizeof(Header);
}

bool tracing() {
    const OvMemOutput& o = output();
    return o.tracing && o.tracing();
}

void debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug_print(const char* format, ...) {
    const OvMemOutput& o = output();
    if (!o.trace) return;
    va_list ap;
    va_start(ap, format);
    std::string text = str_vformat(format, ap);
    va_end(ap);
    o.trace(text);
}

void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print(const char* format, ...) {
    const OvMemOutput& o = output();
    if (!o.show) return;
    va_list ap;
    va_start(ap, format);
    std::string text = str_vformat(format, ap);
    va_end(ap);
    o.show(text);
}

// The chain link that points at the header of `block`, or null.  Compares
// addresses only, so a pointer from elsewhere is never dereferenced.
Header** find_link(const void* block) {
    for (Header** link = &chain_head(); *link; link = &(*link)->next) {
        if (user_part(*link) == block) return link;
    }
    return nullptr;
}

size_t with_header(size_t size) {
    return size > SIZE_MAX - sizeof(Header) ? SIZE_MAX : size + sizeof(Header);
}

}  // namespace

void* ovMemMalloc(size_t size) {
    if (tracing()) {
        debug_print("ovMemMalloc(%zu)\n", size);
        ovMemDump();
    }
    size_t total = with_header(size);
    if (total == SIZE_MAX) return nullptr;
    auto* h = static_cast<Header*>(std::malloc(total));
    if (!h) return nullptr;
    Header*& chain = chain_head();
    h->next = chain;
    chain = h;
    return user_part(h);
}

void* ovMemCalloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void* p = ovMemMalloc(count * size);
    if (p) std::memset(p, 0, count * size);
    return p;
}

void ovMemFree(void* block) {
    if (!block) return;
    if (tracing()) {
        debug_print("ovMemFree(%p)\n", block);
        ovMemDump();
    }
    Header** link = find_link(block);
    if (!link) {
        error_message(MSG_ERROR, CATMSG(26968), block);
        ovMemDump();
        return;
    }
    Header* h = *link;
    *link = h->next;
    if (tracing()) {
        debug_print(CATMSG(26967), static_cast<void*>(h));
        ovMemDump();
    }
    std::free(h);
}

void* ovMemRealloc(void* block, size_t size) {
    if (tracing()) {
        debug_print(CATMSG(26972), block, size);
        ovMemDump();
    }
    if (!block) return ovMemMalloc(size);
    Header** link = find_link(block);
    if (!link) {
        error_message(MSG_ERROR, CATMSG(26973), block);
        return nullptr;
    }
    Header* old = *link;
    size_t total = with_header(size);
    auto* h = total == SIZE_MAX ? nullptr : static_cast<Header*>(std::realloc(old, total));
    if (!h) {
        error_message(MSG_ERROR, CATMSG(26974), block, size, static_cast<void*>(old), total);
        return nullptr;
    }
    *link = h;
    return user_part(h);
}

void ovMemFreeToMark(void* mark) {
    if (!mark) return;
    if (tracing()) {
        debug_print(CATMSG(26969), mark);
        ovMemDump();
    }
    Header*& chain = chain_head();
    while (chain && user_part(chain) != mark) {
        Header* h = chain;
        chain = h->next;
        if (tracing()) {
            debug_print(CATMSG(26970), static_cast<void*>(h));
            ovMemDump();
        }
        std::free(h);
    }
    if (!chain) error_message(MSG_ERROR, CATMSG(26971), mark);
}

void ovMemDump() {
    print("%s", CATMSG(26966));
    for (Header* h = chain_head(); h; h = h->next) print("\t%p\n", static_cast<void*>(h));
}

void ovmem_set_output(const OvMemOutput& out) {
    ov_state<HeapOutput>().out = out;
}
