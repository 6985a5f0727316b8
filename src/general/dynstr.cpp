#include "general/dynstr.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "general/except.h"

namespace {

constexpr const char tag[] = "dynstr";
constexpr size_t slack = 64;

// The one text every unowned dynstr points at.  Nothing writes it: every
// writing path first makes sure a buffer is owned.
char shared_empty[1] = "";

bool inside(const dynstr* d, const char* s) {
    if (d->alloc == 0 || !s) return false;
    std::less<const char*> before;
    return !before(s, d->str) && before(s, d->str + d->alloc);
}

// Makes room for `need` bytes, growing to `target` or to twice the buffer,
// whichever is larger.  The doubling is what keeps long runs of small
// appends linear.
void ensure(dynstr* d, size_t need, size_t target) {
    if (d->alloc != 0 && d->alloc >= need) return;
    if (target < 2 * d->alloc) target = 2 * d->alloc;
    dynstr_Grow(d, target);
}

size_t taken(const char* s, std::ptrdiff_t n) {
    if (!s || n < 1) return 0;
    return strnlen(s, static_cast<size_t>(n));
}

size_t append_bytes(dynstr* d, const char* s, size_t k) {
    if (k == 0) return dynstr_Length(d);
    std::ptrdiff_t off = inside(d, s) ? s - d->str : -1;
    ensure(d, d->used + k, d->used + k + slack);
    if (off >= 0) s = d->str + off;
    std::memcpy(d->str + d->used - 1, s, k);
    d->used += k;
    d->str[d->used - 1] = '\0';
    return d->used - 1;
}

}  // namespace

dynstr::dynstr() : str(shared_empty) {}

dynstr::~dynstr() {
    if (alloc != 0) std::free(str);
}

dynstr::dynstr(dynstr&& other) noexcept : used(other.used), alloc(other.alloc), str(other.str) {
    dynstr_Init(&other);
}

dynstr& dynstr::operator=(dynstr&& other) noexcept {
    if (this != &other) {
        if (alloc != 0) std::free(str);
        used = other.used;
        alloc = other.alloc;
        str = other.str;
        dynstr_Init(&other);
    }
    return *this;
}

void dynstr_Init(dynstr* d) {
    d->used = 0;
    d->alloc = 0;
    d->str = shared_empty;
}

void dynstr_InitFrom(dynstr* d, char* s) {
    assert(d->alloc == 0 && "dynstr_InitFrom would lose the buffer it owns");
    if (!s) {
        dynstr_Init(d);
        return;
    }
    d->str = s;
    d->used = d->alloc = std::strlen(s) + 1;
}

void dynstr_Grow(dynstr* d, size_t size) {
    assert(size >= 1 && size >= d->used);
    if (d->alloc != 0) {
        d->str = static_cast<char*>(erealloc(d->str, size, tag));
    } else {
        d->str = static_cast<char*>(emalloc(size, tag));
        d->str[0] = '\0';
        d->used = 1;
    }
    d->alloc = size;
}

void dynstr_Set(dynstr* d, const char* s) {
    if (!s) {
        dynstr_Destroy(d);
        return;
    }
    size_t len = std::strlen(s);
    if (len == 0 && dynstr_Length(d) == 0) return;
    // A text taken from d itself is never longer than d, so no growth moves it.
    ensure(d, len + 1, len + 1 + slack);
    std::memmove(d->str, s, len + 1);
    d->used = len + 1;
}

size_t dynstr_Append(dynstr* d, const char* s) {
    if (!s || !*s) return 0;
    return append_bytes(d, s, std::strlen(s));
}

size_t dynstr_AppendN(dynstr* d, const char* s, std::ptrdiff_t n) {
    return append_bytes(d, s, taken(s, n));
}

int dynstr_AppendChar(dynstr* d, int c) {
    ensure(d, d->used + 1, d->used + 1 + slack);
    d->str[d->used - 1] = static_cast<char>(c);
    d->str[d->used] = '\0';
    ++d->used;
    return c;
}

int dynstr_ChopChar(dynstr* d) {
    assert(dynstr_Length(d) > 0);
    --d->used;
    int c = static_cast<unsigned char>(d->str[d->used - 1]);
    d->str[d->used - 1] = '\0';
    return c;
}

size_t dynstr_Chop(dynstr* d, size_t n) {
    assert(n <= dynstr_Length(d));
    if (n == 0) return dynstr_Length(d);
    d->used -= n;
    d->str[d->used - 1] = '\0';
    return d->used - 1;
}

size_t dynstr_KeepN(dynstr* d, size_t n) {
    assert(n <= dynstr_Length(d));
    if (d->alloc != 0) {
        d->used = n + 1;
        d->str[n] = '\0';
    }
    return n;
}

size_t dynstr_Replace(dynstr* d, size_t p, size_t len, const char* s, std::ptrdiff_t n) {
    size_t length = dynstr_Length(d);
    assert(p <= length && len <= length - p);
    size_t k = taken(s, n);
    // Text taken from d itself would move under the shifts below.
    std::string copy;
    if (k != 0 && inside(d, s)) {
        copy.assign(s, k);
        s = copy.data();
    }
    size_t rest = length - (p + len) + 1;  // the text after the range, with its terminator
    if (k <= len) {
        if (k != 0) std::memcpy(d->str + p, s, k);
        if (k < len) std::memmove(d->str + p + k, d->str + p + len, rest);
    } else {
        size_t new_used = length + 1 + (k - len);
        ensure(d, new_used, new_used + slack);
        std::memmove(d->str + p + k, d->str + p + len, rest);
        std::memcpy(d->str + p, s, k);
    }
    if (d->alloc != 0) d->used = length + 1 + k - len;
    return dynstr_Length(d);
}

size_t dynstr_ReplaceChar(dynstr* d, size_t position, size_t len, int c) {
    char ch = static_cast<char>(c);
    return dynstr_Replace(d, position, len, &ch, 1);
}

size_t dynstr_ReplaceStr(dynstr* d, size_t position, size_t len, const char* s) {
    return dynstr_Replace(d, position, len, s, PTRDIFF_MAX);
}

char* dynstr_Str(dynstr* d) {
    if (d->alloc == 0) dynstr_Grow(d, slack);
    return d->str;
}

size_t dynstr_Length(const dynstr* d) {
    return d->alloc != 0 ? d->used - 1 : 0;
}

void dynstr_Destroy(dynstr* d) {
    if (d->alloc != 0) std::free(d->str);
    dynstr_Init(d);
}

void shift_str(char* destination, const char* source) {
    std::memmove(destination, source, std::strlen(source) + 1);
}
