// Font descriptions from a hostile profile (the values of section Fonts).
//
// Input: lines, each one description.
//
// Checked against a reading written apart from the program's: the face is
// the text before the first '.', whole; the size is the number behind it
// when that is 1..1000 (else the default), read as strtoll reads it; the
// weight is that of the last of "b", "s", "d" after the '.', italic and
// underline whether "i" and "u" occur there.  Written back and read again
// a description gives the same font, and the cache gives one entry per
// distinct description.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "wingui/items/gdicache.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

NativeFont reading(std::string_view d) {
    NativeFont f;
    const size_t dot = d.find('.');
    f.family = std::string(d.substr(0, dot));
    if (dot == std::string_view::npos) return f;
    const std::string rest(d.substr(dot + 1));
    errno = 0;
    const long long n = std::strtoll(rest.c_str(), nullptr, 10);
    if (errno == 0 && n >= 1 && n <= 1000) f.points = static_cast<int>(n);
    const size_t weight = rest.find_last_of("bsd");
    if (weight != std::string::npos) f.weight = rest[weight] == 'b' ? 700 : 600;
    f.italic = rest.find('i') != std::string::npos;
    f.underline = rest.find('u') != std::string::npos;
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    FontCache cache;
    std::set<std::string> seen{""};
    while (true) {
        const size_t nl = in.find('\n');
        const std::string_view line = in.substr(0, nl);
        const NativeFont f = ParseFontDescription(line);
        check(f == reading(line));
        check(ParseFontDescription(font_description_format(f)) == f);
        const int before = cache.Count();
        const int index = cache.FindOrAdd(line);
        check(cache.GetFont(index) == f);
        check(cache.FindOrAdd(line) == index);
        seen.emplace(line);
        check(cache.Count() == static_cast<int>(seen.size()) && cache.Count() <= before + 1);
        if (nl == std::string_view::npos) break;
        in.remove_prefix(nl + 1);
    }
    return 0;
}
