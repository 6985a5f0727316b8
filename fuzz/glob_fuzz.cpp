// Matches arbitrary strings against arbitrary patterns.  The input is the
// pattern, a NUL, and the string.  Where the pattern uses only what the C
// library's fnmatch means the same way (characters, "*", "?" and plain sets),
// both must agree; libFuzzer's time limit catches a match that goes
// exponential.
#include <fnmatch.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "general/glob.h"

namespace {

bool alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// True when the pattern means the same to fnmatch: no "=" quotes, no
// alternatives, no "\" (fnmatch's escape), and only closed sets of letters
// and digits with ranges between two of them (fnmatch reads "!", "^", "[:",
// a leading "]" or "-" and an unclosed "[" otherwise).
bool plain_pattern(const std::string& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '=' || c == '{' || c == '\\' || c == '\0') return false;
        if (c != '[') continue;
        size_t j = i + 1;
        if (j >= p.size() || !alnum(p[j])) return false;
        while (j < p.size() && p[j] != ']') {
            if (p[j] == '-') {
                if (!alnum(p[j - 1]) || j + 1 >= p.size() || !alnum(p[j + 1])) return false;
            } else if (!alnum(p[j])) {
                return false;
            }
            ++j;
        }
        if (j >= p.size()) return false;
        i = j;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string pattern = input.substr(0, cut);
    const std::string string = cut == std::string::npos ? "" : input.substr(cut + 1);
    const int ours = glob_match(string.c_str(), pattern.c_str());
    if (ours != 0 && ours != 1) __builtin_trap();
    if (plain_pattern(pattern) && string.find('\0') == std::string::npos) {
        const int theirs = fnmatch(pattern.c_str(), string.c_str(), 0) == 0 ? 1 : 0;
        if (ours != theirs) __builtin_trap();
    }
    return 0;
}
