// Compiles an arbitrary pattern under an arbitrary syntax word and searches
// arbitrary text with it, forwards and backwards, whole and cut in two.  The
// search must end (the step budget sees to it), stay inside the text, give
// consistent registers and not depend on where the text is cut.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "general/catalog.h"
#include "general/regex.h"

namespace {

void check_registers(const regex_registers& regs, std::ptrdiff_t at, std::ptrdiff_t n) {
    if (regs.start[0] != at || regs.end[0] < at || regs.end[0] > n) __builtin_trap();
    for (int i = 1; i < regex_nregs; ++i) {
        if ((regs.start[i] < 0) != (regs.end[i] < 0)) __builtin_trap();
        if (regs.start[i] >= 0 && (regs.start[i] > regs.end[i] || regs.end[i] > n))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The error texts come from the catalogue; without it each lookup would
    // complain on standard error.
    std::string error;
    (void)catalog_load(OV_FUZZ_CATALOG, error);
    return 0;
}

// Input: two bytes of syntax word, one byte of pattern length, the pattern,
// then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int syntax = data[0] | data[1] << 8;
    std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    const std::string_view pattern = rest.substr(0, data[2]);
    const std::string_view text = rest.substr(pattern.size());
    regex_set_syntax(syntax);
    compiled_regex re;
    char map[256];
    re.fastmap = map;
    if (regex_compile(pattern, re)) return 0;

    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(text.size());
    regex_registers regs;
    const std::ptrdiff_t at = regex_search(re, text, 0, n, &regs);
    if (at < -2 || at > n) __builtin_trap();
    if (at >= 0) {
        check_registers(regs, at, n);
        if (regex_match(re, text, at, nullptr) != regs.end[0] - at) __builtin_trap();
    }
    const std::ptrdiff_t back = regex_search(re, text, n, -n, &regs);
    if (back < -2 || back > n || (back >= 0 && at == -1)) __builtin_trap();
    if (back >= 0) check_registers(regs, back, n);

    const std::size_t cut = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % text.size();
    regex_registers split;
    const std::ptrdiff_t split_at =
        regex_search_split(re, text.substr(0, cut), text.substr(cut), 0, n, &split, n);
    if (at != -2 && split_at != -2 && split_at != at) __builtin_trap();
    return 0;
}
