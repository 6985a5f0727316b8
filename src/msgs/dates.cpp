/*
 * Converts a date record to and from one string: decimal seconds, three weekday letters, then the
 * zone as the rest, so 86400, "Friday" and "+0100" pack as "86400Fri+0100". Ordering looks at the
 * seconds alone.
 */
#include "msgs/dates.h"

#include <charconv>

std::string pack_date(const PackedDate& date) {
    std::string out = std::to_string(date.seconds);
    out.append(date.weekday.substr(0, 3));
    out.append(date.zone);
    return out;
}

std::optional<PackedDate> read_packed_date(std::string_view packed) {
    PackedDate date;
    const char* end = packed.data() + packed.size();
    auto [p, ec] = std::from_chars(packed.data(), end, date.seconds);
    if (ec != std::errc() || end - p < 3) return std::nullopt;
    date.weekday.assign(p, 3);
    date.zone.assign(p + 3, end);
    return date;
}

int64_t packed_date_seconds(std::string_view packed) {
    int64_t seconds = 0;
    // Text with no leading number, or one too large for 64 bits, counts as 0 and sorts level with
    // it.
    if (std::from_chars(packed.data(), packed.data() + packed.size(), seconds).ec != std::errc())
        return 0;
    return seconds;
}

int compare_packed_dates(std::string_view a, std::string_view b) {
    const int64_t x = packed_date_seconds(a), y = packed_date_seconds(b);
    // Compared, not subtracted: a difference could overflow.
    return x < y ? -1 : x > y ? 1 : 0;
}

// Not yet: the parser.
std::optional<std::string> parse_date(std::string_view) { return std::nullopt; }
