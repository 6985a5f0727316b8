// Feeds arbitrary bytes as a summary column layout (the variable
// ext_summary_fmt).  A layout is valid or leaves an empty list; a valid one has
// only columns with a kind and a width, a total that is their sum, a summary
// format for any width, and a written-back form that reads back as the same
// columns.  Splitting and removing a column keep the list's shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "msgs/folder/summary_layout.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

int64_t sum(const ExtsummList& list) {
    int64_t s = 0;
    for (const ExtsummColumn& c : list.columns) s += c.width;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const unsigned width = data[0];
    const std::string_view layout(reinterpret_cast<const char*>(data) + 1, size - 1);

    ExtsummList list;
    if (extsumm_parse(list, layout) == 0) {
        check(list.columns.empty() && list.total == 0);
        return 0;
    }
    check(!list.columns.empty() && list.total > 0 && list.total == sum(list));
    for (const ExtsummColumn& c : list.columns) check(c.kind != EXTSUMM_UNSET && c.width > 0);

    (void)extsumm_format_text(list, width);

    const std::string written = extsumm_layout_text(list);
    ExtsummList again;
    check(extsumm_parse(again, written) == 1);
    check(again.columns.size() == list.columns.size() && again.total == list.total);
    for (size_t i = 0; i < list.columns.size(); ++i) {
        check(again.columns[i].kind == list.columns[i].kind);
        check(again.columns[i].width == list.columns[i].width);
        check((again.columns[i].flags & EXTSUMM_RIGHT) == (list.columns[i].flags & EXTSUMM_RIGHT));
    }

    const size_t n = list.columns.size();
    const size_t index = width % n;
    if (extsumm_split(list, index) == 1)
        check(list.columns.size() == n + 1 && list.total == sum(list));
    const size_t before = list.columns.size();
    if (extsumm_remove(list, index) == 1) check(list.columns.size() == before - 1);
    check(list.total == sum(list));
    extsumm_scale(list, static_cast<int32_t>(width) + 1);
    for (const ExtsummColumn& c : list.columns) check(c.width >= 0 && c.width <= list.total);
    return 0;
}
