#pragma once
// Time zones of the user's settings.  The settings keep the zone the user
// picked from a fixed list of 68 values (pairs of a standard form such as
// "EST+05:00" and its daylight-saving form "EST+05:00EDT"); that value is
// what the profile stores.  The process's TZ gets, for it, the zone of the
// system's time-zone database that keeps those rules (America/New_York for
// "EST+05:00EDT"), or where no place keeps them a POSIX rule string with
// full daylight-saving rules, so local times are right all year.

#include <optional>
#include <string>
#include <string_view>

inline constexpr int tz_count = 68;

// The stored value of list entry `index` (0 to 67); empty out of range.
[[nodiscard]] std::string_view tz_table_value(int index);
// The entry whose stored value is `value` (compared exactly, as stored);
// nothing when none is.
[[nodiscard]] std::optional<int> tz_index(std::string_view value);
// What TZ gets for a stored value: the entry's zone, or a zone name of the
// system's database given as it stands ("Europe/Berlin"); nothing for an
// empty or unknown value, which leaves the system's zone in force.
[[nodiscard]] std::optional<std::string> tz_env_value(std::string_view stored);
// Puts tz_env_value of `stored` into TZ, or removes TZ when there is none
// (the system's zone is then in force), and lets the run time read it again.
void apply_time_zone(std::string_view stored);
