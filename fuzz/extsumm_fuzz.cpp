// The summaries' column list under the column header bar's edits: a
// hostile ext_summary_fmt, then a run of the edits the bar makes of it.
//
// Input: byte 0 says how many edit bytes follow (its value modulo 16); the
// rest is the column list's text.  An edit byte e is, by e % 4: split the
// column e / 4 % n, remove that column, raise the total by a whole factor
// (2 + e / 4 % 15) as the bar does before it moves a separator, or toggle
// the column's right alignment.
//
// Checked: a text that does not read leaves the list empty.  One that
// reads is the same list once written back and read again (what is not
// written, centring, apart).  From then on, after every edit, every column
// has a kind and a positive weight, the total is the sum of the weights,
// and the list written back reads back as exactly this list.
#include <climits>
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

bool same(const ExtsummColumn& a, const ExtsummColumn& b, uint32_t flag_mask) {
    return a.kind == b.kind && a.text == b.text && a.width == b.width &&
           (a.flags & flag_mask) == (b.flags & flag_mask);
}

bool same(const ExtsummList& a, const ExtsummList& b, uint32_t flag_mask) {
    if (a.total != b.total || a.columns.size() != b.columns.size()) return false;
    for (size_t i = 0; i < a.columns.size(); ++i)
        if (!same(a.columns[i], b.columns[i], flag_mask)) return false;
    return true;
}

// The list is valid and survives being written back and read again.
void check_valid(const ExtsummList& list) {
    check(!list.columns.empty());
    int64_t sum = 0;
    for (const ExtsummColumn& c : list.columns) {
        check(c.kind == EXTSUMM_MESSAGE || c.kind == EXTSUMM_F || c.kind == EXTSUMM_S);
        check(c.width > 0);
        check(c.kind != EXTSUMM_S || c.text.empty());
        sum += c.width;
    }
    check(sum == list.total);
    ExtsummList again;
    check(extsumm_parse(again, extsumm_layout_text(list)) == 1);
    check(same(again, list, ~uint32_t{0}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t edits = std::min<size_t>(data[0] % 16, size - 1);
    const uint8_t* edit = data + 1;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1 + edits, size - 1 - edits);

    ExtsummList read;
    if (extsumm_parse(read, text) == 0) {
        check(read.columns.empty() && read.total == 0);
        return 0;
    }
    ExtsummList list;
    check(extsumm_parse(list, extsumm_layout_text(read)) == 1);
    check(same(list, read, EXTSUMM_RIGHT));
    check_valid(list);

    for (size_t k = 0; k < edits; ++k) {
        const size_t n = list.columns.size();
        const unsigned arg = edit[k] / 4;
        const size_t index = arg % n;
        switch (edit[k] % 4) {
            case 0: {
                const int32_t width = list.columns[index].width;
                const int32_t total = list.total;
                if (extsumm_split(list, index) == 1) {
                    check(list.columns.size() == n + 1 && list.total == total - width % 2);
                    check(list.columns[index].width == width / 2 && same(list.columns[index], list.columns[index + 1], ~0u));
                } else {
                    check(width < 2 && list.columns.size() == n);
                }
                break;
            }
            case 1: {
                const int32_t total = list.total;
                if (extsumm_remove(list, index) == 1) check(list.columns.size() == n - 1);
                else check(n == 1);
                check(list.total == total);
                break;
            }
            case 2: {
                const int32_t factor = 2 + static_cast<int32_t>(arg % 15);
                if (list.total > INT32_MAX / factor) break;
                const ExtsummList before = list;
                extsumm_scale(list, list.total * factor);
                for (size_t i = 0; i < n; ++i) check(list.columns[i].width == before.columns[i].width * factor);
                break;
            }
            default:
                list.columns[index].flags ^= EXTSUMM_RIGHT;
                break;
        }
        check_valid(list);
    }
    return 0;
}
