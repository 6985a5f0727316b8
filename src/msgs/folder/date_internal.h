#pragma once
// What the files of the date unit share among themselves.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "msgs/folder/dates.h"

extern const char* const weekday_names[7];  // "Sun" ... "Sat"
extern const char* const month_names[12];   // "Jan" ... "Dec"

// The year in full of a year as written: 0-49 are 2000-2049, 50-999 count
// from 1900, 1000-9999 stand as they are; -1 for anything else.
[[nodiscard]] int full_year(int64_t written);

// Whether every field lies in its range (a leap second allowed).
[[nodiscard]] bool fields_valid(const DateFields& fields);

// The instant `at` broken down as local time (as UTC when the C library
// cannot).
[[nodiscard]] std::tm local_tm(int64_t at);

// The packed date of valid fields read in `zone`; an empty zone is the local
// zone in effect at that date, which the packed date then names.
[[nodiscard]] std::string pack_fields(const DateFields& fields, std::string_view zone);

// parse_date without its shortcut for the common dates: every layout tried
// in order (the two must agree on every text).
[[nodiscard]] std::optional<std::string> parse_date_every_layout(std::string_view text);
