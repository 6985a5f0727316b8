// The help's index file: one keyword a line, a tab, the page that explains
// it.
//
// Input: the text of an index.
//
// Checked: every entry has a keyword with something but blanks in it and
// a page that is relative and has no ".." component; every entry is found
// again by its keyword; entries and refused lines together are never more
// than the input's lines.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wingui/frames/helpset.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const HelpSet set = HelpSet::Parse(in);
    const size_t lines = static_cast<size_t>(std::count(in.begin(), in.end(), '\n')) + 1;
    check(set.Entries().size() + static_cast<size_t>(set.Refused()) <= lines);
    for (const HelpEntry& e : set.Entries()) {
        check(e.keyword.find_first_not_of(" \t\r") != std::string::npos);
        check(!e.target.page.empty() && e.target.page.front() != '/');
        const std::string p = "/" + e.target.page + "/";
        check(p.find("/../") == std::string::npos);
        check(set.Find(e.keyword).has_value());
    }
    return 0;
}
