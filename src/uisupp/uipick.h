#pragma once
// Search criteria: the selections of the search and filter dialogs as
// lists of criteria, turned into the words of a pick command and back.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "general/strvec.h"

// Bits of Criterion::flags.
enum : uint32_t {
    CRIT_INVERT = 0x1,      // -x
    CRIT_ICASE = 0x2,       // -i
    CRIT_REGEX = 0x4,       // -n
    CRIT_X = 0x8,           // -X
    CRIT_AGE = 0x10,
    CRIT_DATE = 0x20,
    CRIT_FROM = 0x40,       // -f
    CRIT_SUBJECT = 0x80,    // -s
    CRIT_TO = 0x100,        // -t
    CRIT_HEADER = 0x200,    // -h name
    CRIT_BODY = 0x400,      // -B
    CRIT_ANY_FIELD = 0x800, // the pattern is tied to no field option
    CRIT_BACKWARD = 0x1000,
    CRIT_FORWARD = 0x2000,
    CRIT_PARSED_AGE = 0x4000,
};

// Bits of CriteriaList::flags.
enum : uint32_t { CRIT_FIRST_N = 0x1, CRIT_LAST_N = 0x2 };

struct Criterion {
    uint32_t flags = 0;
    std::optional<std::string> pattern;
    std::string header;
    // An age: years, months, weeks, days; a date: year, month, -, day.
    std::array<int, 4> n{};
    bool operator==(const Criterion&) const = default;
};

struct CriteriaList {
    std::vector<std::unique_ptr<Criterion>> items;
    uint32_t flags = 0;
    int first_n = 0;
    int last_n = 0;
};

inline constexpr const char* ago_letters = "ymwd";

Criterion* uipick_new_criterion(CriteriaList& list);

// The words of the pick command that selects what the list describes,
// beginning with "pick".
[[nodiscard]] strvec uipick_words(const CriteriaList& list);

// Reads pick option words (without "pick") into new criteria.
int uipick_parse(CriteriaList& list, const strvec& words);

// Reads one age text ("-2w3d", "+1y", "5") into `c`.
void uipick_parse_ago(Criterion& c, std::string_view text);

[[nodiscard]] strvec uipick_unit_names();
