#pragma once
// Custom sort: the sort dialog's choice of keys, turned into a sort command.

#include <cstdint>
#include <string>
#include <vector>

#include "general/strvec.h"

enum : uint32_t {
    SORT_IGNORE_CASE = 0x1,
    SORT_SUBJECT_RE = 0x2,   // the subject key with -R
    SORT_OTHER_DATE = 0x4,   // the date received instead of the date sent
};

inline constexpr int sort_key_count = 6;  // date, subject, author, length, priority, status

struct SortChoice {
    std::vector<int> order;  // at most seven keys
    uint32_t options = 0;
    uint32_t chosen = 0;     // bit 1 << key
    uint32_t reversed = 0;
};

void uisort_add_key(SortChoice& c, int key);
void uisort_remove_key(SortChoice& c, int key);
void uisort_set_reverse(SortChoice& c, int key, bool on);
// One line per chosen key: "1: subject", "2: author (reversed)".
[[nodiscard]] strvec uisort_describe(const SortChoice& c);
// The sort command line, or nothing when no key is chosen.
[[nodiscard]] std::optional<std::string> uisort_command(const SortChoice& c);
// True when the sort ran with status 0; no key chosen is reported.
bool uisort_run(const SortChoice& c);
