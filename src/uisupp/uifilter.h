#pragma once
// Filters in the filters dialog: a record of a filter's name, action and
// criteria, loaded from a definition of the filter command and saved back
// as one.

#include <cstdint>
#include <optional>
#include <string>

#include "general/strvec.h"
#include "uisupp/uiact.h"
#include "uisupp/uipick.h"

// Bit of FilterEdit::flags: a filter of new mail only (filter -n).
inline constexpr uint32_t FILTER_NEW_MAIL = 0x1;

struct FilterEdit {
    uint32_t flags = 0;
    std::string name;
    ActionRecord action;
    CriteriaList criteria;
};

// The names of all filters, in alphabetical order.
[[nodiscard]] strvec uifilter_names();

// Removes the n-th filter (in that order); true when it was removed.
bool uifilter_remove(size_t n);

// The record of the n-th filter, or nothing.
[[nodiscard]] std::optional<FilterEdit> uifilter_load(size_t n);

// The name proposed for a filter without one: the action's name, its
// argument or first pattern, lowered, every run of other characters one
// "-".
[[nodiscard]] std::string uifilter_default_name(const FilterEdit& r);

// True when the record has a name (asking for one, with the default
// proposed, when it has none).
bool uifilter_need_name(FilterEdit& r);

// The filter command line that defines the record, or nothing when its
// action cannot make a command.
[[nodiscard]] std::optional<std::string> uifilter_command(const FilterEdit& r);

// True when that command ran with status 0.
bool uifilter_save(const FilterEdit& r);
