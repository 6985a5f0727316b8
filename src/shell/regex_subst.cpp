/*
 * Compiles the pattern once, then tries the words in order, edits the first match in place and
 * returns at once.
 */
#include "shell/regex_subst.h"

#include "general/catalog.h"
#include "general/regex.h"
#include "general/strfmt.h"

SubstResult regex_subst(strvec& words, size_t first, size_t last, std::string_view pattern,
                        std::string_view replacement) {
    compiled_regex re;
    char fastmap[256];
    re.fastmap = fastmap;
    if (const char* err = regex_compile(pattern, re)) return {subst_outcome::error, err};
    // Lets a caller pass a large `last` to mean "to the end"; an empty range reports no match.
    if (last > words.size()) last = words.size();
    for (size_t i = first; i < last; ++i) {
        std::string& word = words[i];
        regex_registers regs;
        const auto len = static_cast<std::ptrdiff_t>(word.size());
        const std::ptrdiff_t at = regex_search(re, word, 0, len, &regs);
        // Tested before the general negative case, which would otherwise pass this failure off as
        // a word without a match.
        if (at == -2) {
            return {subst_outcome::error, str_format(CATMSG(26947), std::string(pattern).c_str())};
        }
        if (at < 0) continue;
        const auto start = static_cast<size_t>(regs.start[0]);
        const auto end = static_cast<size_t>(regs.end[0]);
        // A match at [3, 6) of "foobar" with replacement "x" gives "foox".
        word.replace(start, end - start, replacement);
        return {subst_outcome::replaced, {}};
    }
    return {};
}
