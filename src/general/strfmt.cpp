/*
 * Formats into a 512-byte stack buffer and makes a second pass only for longer text; str_format
 * wraps str_vformat.
 */
#include "general/strfmt.h"

#include <cstdio>

std::string str_vformat(const char* format, va_list ap) {
    if (!format) return {};
    char small[512];
    va_list copy;
    // A vsnprintf call uses up its va_list, so the first pass gets the copy and the second ap.
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, ap);
    return out;
}

std::string str_format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = str_vformat(fmt, ap);
    va_end(ap);
    return s;
}
