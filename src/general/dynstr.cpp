/*
 * Implements growable text on a std::string, turning memory failures into the engine's ENOMEM
 * error. Counted appends and all the replace forms measure their source through one helper, which
 * stops at a terminator or at the count. Emptying goes through dynstr_Init, which releases the
 * buffer instead of only setting the length to zero.
 */
#include "general/dynstr.h"

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "general/dpipe.h"
#include "general/except.h"

// The hand-over to a pipe without a copy rests on this.
static_assert(std::is_same_v<decltype(dynstr::text), dpipe_block>,
              "a dynstr's text and a pipe block must be one representation");

namespace {

constexpr const char tag[] = "dynstr";

// Runs a step that may grow the text; running out of memory, or asking for
// more than a string can hold, raises as the engine's allocators do.
template <class F>
decltype(auto) growing(F&& step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        except_RaiseErrno(ENOMEM, tag);
    } catch (const std::length_error&) {
        except_RaiseErrno(ENOMEM, tag);
    }
}

// For "abc", a count of 2 gives 2 and a count of 10 gives 3. The source needs no terminator if n
// bytes can be read.
size_t taken(const char* s, std::ptrdiff_t n) {
    if (!s || n < 1) return 0;
    return strnlen(s, static_cast<size_t>(n));
}

}  // namespace

void dynstr_Init(dynstr* d) {
    // Swapping with a temporary passes the old buffer to it, to be freed at once; clear() would
    // normally keep the capacity.
    std::string().swap(d->text);
}

void dynstr_InitFrom(dynstr* d, std::string s) {
    d->text = std::move(s);
}

std::string dynstr_Take(dynstr* d) {
    std::string out = std::move(d->text);
    // A moved-from string is valid but its content is unspecified, so it is reset explicitly.
    dynstr_Init(d);
    return out;
}

void dynstr_Grow(dynstr* d, size_t size) {
    assert(size >= 1);
    // std::string adds room for the terminator itself, hence one less.
    growing([&] { d->text.reserve(size - 1); });
}

void dynstr_Set(dynstr* d, const char* s) {
    if (!s) {
        dynstr_Destroy(d);
        return;
    }
    growing([&] { d->text.assign(s); });
}

size_t dynstr_Append(dynstr* d, const char* s) {
    if (!s || !*s) return 0;
    growing([&] { d->text.append(s); });
    return d->text.size();
}

size_t dynstr_AppendN(dynstr* d, const char* s, std::ptrdiff_t n) {
    size_t k = taken(s, n);
    if (k != 0) growing([&] { d->text.append(s, k); });
    return d->text.size();
}

int dynstr_AppendChar(dynstr* d, int c) {
    growing([&] { d->text.push_back(static_cast<char>(c)); });
    return c;
}

int dynstr_ChopChar(dynstr* d) {
    assert(!d->text.empty());
    // Without the cast, a byte of 255 would come back as -1 where char is signed.
    int c = static_cast<unsigned char>(d->text.back());
    d->text.pop_back();
    return c;
}

size_t dynstr_Chop(dynstr* d, size_t n) {
    assert(n <= d->text.size());
    d->text.resize(d->text.size() - n);
    return d->text.size();
}

size_t dynstr_KeepN(dynstr* d, size_t n) {
    assert(n <= d->text.size());
    d->text.resize(n);
    return n;
}

size_t dynstr_Replace(dynstr* d, size_t p, size_t len, const char* s, std::ptrdiff_t n) {
    // Written as a subtraction so that a huge len cannot overflow p + len. In a text of 5 with p
    // at 3, len may be at most 2.
    assert(p <= d->text.size() && len <= d->text.size() - p);
    size_t k = taken(s, n);
    // std::string::replace copes with a source inside the text itself.
    growing([&] { d->text.replace(p, len, k != 0 ? s : "", k); });
    return d->text.size();
}

size_t dynstr_ReplaceChar(dynstr* d, size_t position, size_t len, int c) {
    char ch = static_cast<char>(c);
    // ch has no terminator after it; the count of 1 keeps the scan from reading past it.
    return dynstr_Replace(d, position, len, &ch, 1);
}

size_t dynstr_ReplaceStr(dynstr* d, size_t position, size_t len, const char* s) {
    // The largest count leaves the terminator of s as the only limit.
    return dynstr_Replace(d, position, len, s, PTRDIFF_MAX);
}

char* dynstr_Str(dynstr* d) {
    return d->text.data();
}

size_t dynstr_Length(const dynstr* d) {
    return d->text.size();
}

void dynstr_Destroy(dynstr* d) {
    dynstr_Init(d);
}

void shift_str(char* destination, const char* source) {
    // The extra byte carries the terminator, and memmove, unlike memcpy, allows the overlap.
    std::memmove(destination, source, std::strlen(source) + 1);
}
