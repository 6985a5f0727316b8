/*
 * Keeps the chosen sort keys in order and turns them into a sort command. A key number is an index
 * into `keys` and also its bit in `chosen` and `reversed`. `order` and `chosen` must agree, so
 * change them through uisort_add_key and uisort_remove_key.
 */
#include "uisupp/uisort.h"

#include <algorithm>
#include <array>
#include <optional>

#include "general/catalog.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "shell/engine_state.h"
#include "uisupp/ui_cmd.h"

namespace {

struct SortKey {
    char letter;
    const char* label;
};
// The position is the key number: uisort_command relies on subject being 1. The date has no fixed
// label because its text depends on SORT_OTHER_DATE.
constexpr std::array<SortKey, sort_key_count> keys = {{
    {'d', nullptr}, {'s', "subject"}, {'a', "author"}, {'l', "message length"},
    {'p', "message priority"}, {'S', "message status"}}};

bool valid(int key) {
    return key >= 0 && key < sort_key_count;
}

}  // namespace

void uisort_add_key(SortChoice& c, int key) {
    if (!valid(key) || (c.chosen & (1U << key)) || c.order.size() >= 7) return;
    c.order.push_back(key);
    c.chosen |= 1U << key;
}

void uisort_remove_key(SortChoice& c, int key) {
    // The bit test also ensures that find succeeds; erasing the end iterator would be undefined.
    if (!valid(key) || !(c.chosen & (1U << key))) return;
    c.order.erase(std::find(c.order.begin(), c.order.end(), key));
    c.chosen &= ~(1U << key);
}

// Works for keys not chosen too, and removing a key leaves its bit, so a key added again keeps its
// direction.
void uisort_set_reverse(SortChoice& c, int key, bool on) {
    if (!valid(key)) return;
    if (on) c.reversed |= 1U << key;
    else c.reversed &= ~(1U << key);
}

strvec uisort_describe(const SortChoice& c) {
    strvec out;
    for (size_t i = 0; i < c.order.size(); ++i) {
        const int k = c.order[i];
        const char* label = keys[static_cast<size_t>(k)].label;
        if (!label) label = (c.options & SORT_OTHER_DATE) ? CATMSG(32518) : CATMSG(32519);
        out.emplace_back(str_format("%d: %s%s", static_cast<int>(i + 1), label,
                                    (c.reversed & (1U << k)) ? CATMSG(32520) : ""));
    }
    return out;
}

std::optional<std::string> uisort_command(const SortChoice& c) {
    if (c.order.empty()) return std::nullopt;
    std::string line = "sort ";
    if (c.options & SORT_IGNORE_CASE) line += " -i ";
    for (const int k : c.order) {
        // "-r" goes before the key it reverses. Order {1, 0} with the date reversed and
        // SORT_SUBJECT_RE gives "-R", "-r", "-d".
        if (c.reversed & (1U << k)) line += " -r ";
        if (k == 1 && (c.options & SORT_SUBJECT_RE)) line += " -R ";
        else line += std::string(" -") + keys[static_cast<size_t>(k)].letter;
    }
    return line;
}

bool uisort_run(const SortChoice& c) {
    const std::optional<std::string> line = uisort_command(c);
    if (!line) {
        error_message(MSG_WARNING, CATMSG(32521));
        return false;
    }
    EngineState& st = ov_engine();
    const uint32_t before = st.engine_flags;
    if (c.options & SORT_OTHER_DATE) st.engine_flags |= EF_DATE_RECEIVED;
    else st.engine_flags &= ~EF_DATE_RECEIVED;
    const int status = gui_cmd_line(*line);
    // Only the date bit is put back; other flags the command changed stay changed.
    st.engine_flags = (st.engine_flags & ~EF_DATE_RECEIVED) | (before & EF_DATE_RECEIVED);
    return status == 0;
}
