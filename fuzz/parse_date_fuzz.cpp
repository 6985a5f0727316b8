// Parses arbitrary date texts, and the same bytes as the texts of a date
// made from parts and as a zone.  Whatever the bytes, a date read gives a
// packed date that reads back, names a weekday and a year of 1000 to 9999,
// shows as a summary date, and means the same instant when written again in
// RFC 5322 form and read once more; the shortcut for the common dates reads
// as trying every layout in order does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/folder/date_internal.h"
#include "msgs/folder/dates.h"
#include "shell/engine_state.h"

namespace {

// 1000-01-01 and 10000-01-01 UTC, widened by the largest numeric zone
// ("+999999", 9999 hours and 99 minutes).
constexpr int64_t widest_zone = 9999 * 3600 + 99 * 60;
constexpr int64_t earliest = -30610224000 - widest_zone;
constexpr int64_t latest = 253402300800 + widest_zone;

bool known_weekday(std::string_view w) {
    for (const char* name : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"})
        if (w == name) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first byte chooses whether refusals are reported.
    ov_engine().engine_flags = size && (data[0] & 1) ? EF_WARNING : 0;

    // The shortcut for the common dates reads every text as the search
    // through every layout does.
    const std::optional<std::string> packed = parse_date(text);
    if (packed != parse_date_every_layout(text)) __builtin_trap();
    if (packed) {
        const std::optional<PackedDate> d = read_packed_date(*packed);
        if (!d || !known_weekday(d->weekday)) __builtin_trap();
        if (d->seconds < earliest || d->seconds > latest) __builtin_trap();
        if (pack_date(*d) != *packed) __builtin_trap();
        if (!display_date(*packed)) __builtin_trap();
        const std::time_t t = static_cast<std::time_t>(d->seconds);
        std::tm tm{};
        gmtime_r(&t, &tm);
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const std::string again = std::to_string(tm.tm_mday) + " " + months[tm.tm_mon] + " " +
                                  std::to_string(tm.tm_year + 1900) + " " +
                                  std::to_string(tm.tm_hour) + ":" + std::to_string(tm.tm_min) +
                                  ":" + std::to_string(tm.tm_sec) + " +0000";
        if (tm.tm_year + 1900 >= 1000 && tm.tm_year + 1900 <= 9999) {
            const std::optional<std::string> back = parse_date(again);
            if (!back || packed_date_seconds(*back) != d->seconds) __builtin_trap();
        }
    }
    (void)zone_offset(text);

    // Four texts split at NUL bytes: year, month, day, time; the rest is the zone.
    std::string_view parts[5];
    std::string_view rest = text;
    for (int i = 0; i < 4; ++i) {
        const size_t nul = rest.find('\0');
        parts[i] = rest.substr(0, nul);
        rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    }
    parts[4] = rest;
    if (const std::optional<std::string> made =
            make_date_from_text(parts[0], parts[1], parts[2], parts[3], parts[4])) {
        if (!read_packed_date(*made)) __builtin_trap();
    }
    return 0;
}
