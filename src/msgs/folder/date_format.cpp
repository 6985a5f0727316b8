// Writing dates: the current time by field letters, RFC 5322 and ctime text,
// and the pieces of a packed date that summaries show.
#include <ctime>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "msgs/folder/date_internal.h"
#include "msgs/folder/dates.h"
#include "shell/engine_state.h"

namespace {

int64_t now() {
    return static_cast<int64_t>(std::time(nullptr));
}

bool mil_time() {
    return ov_engine().engine_flags & EF_MIL_TIME;
}

// Hours 0 and 12 both show as 12, and 13 shows as 1.
int twelve(int hour) {
    return hour % 12 == 0 ? 12 : hour % 12;
}

const char* label(int hour) {
    return hour < 12 ? CATMSG(23746) : CATMSG(23747);
}

}  // namespace

// Appends one piece for each letter, with no separators of its own, all from a single broken-down
// time so that the pieces cannot disagree across a tick of the clock. Without `at` that time is
// now.
std::string format_time(std::string_view letters, std::optional<int64_t> at) {
    const std::tm tm = local_tm(at ? *at : now());
    std::string out;
    for (const char c : letters) {
        switch (c) {
            case 'D':
            case 'W':
                out += weekday_names[tm.tm_wday];
                break;
            case 'M':
                out += month_names[tm.tm_mon];
                break;
            case 'N':
                out += std::to_string(tm.tm_mday);
                break;
            case 'T':
                // The catalogue texts serve as formats here, so their conversions must match these
                // arguments: two ints, then a string for the 12-hour form.
                out += mil_time() ? str_format(CATMSG(23744), tm.tm_hour, tm.tm_min)
                                  : str_format(CATMSG(23745), twelve(tm.tm_hour), tm.tm_min,
                                               label(tm.tm_hour));
                break;
            case 'Y':
                out += std::to_string(tm.tm_year + 1900);
                break;
            case 'd':
            case 'n':
                out += str_format("%02d", tm.tm_mday);
                break;
            case 'm':
                out += str_format("%02d", tm.tm_mon + 1);
                break;
            case 's':
                out += str_format("%02d", tm.tm_sec);
                break;
            case 't':
                out += str_format("%02d%02d", tm.tm_hour, tm.tm_min);
                break;
            case 'y':
                out += std::to_string(tm.tm_year);
                break;
            default:
                // An unknown letter, a blank included, ends the text; the pieces gathered before
                // it are still returned.
                return out;
        }
    }
    return out;
}

std::string rfc822_date(std::optional<int64_t> at) {
    const std::tm tm = local_tm(at ? *at : now());
    // The magnitude is split and the sign written apart, as dividing a negative offset would give
    // negative parts: -12600 becomes 12600, then 03 and 30, printed as -0330.
    const long offset = tm.tm_gmtoff < 0 ? -tm.tm_gmtoff : tm.tm_gmtoff;
    return str_format("%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld", weekday_names[tm.tm_wday],
                      tm.tm_mday, month_names[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                      tm.tm_sec, tm.tm_gmtoff < 0 ? '-' : '+', offset / 3600, offset % 3600 / 60);
}

// Shows the instant on the local clock, whatever zone the packed date names. A text that does not
// start with a number counts as second 0, so it still yields a date.
std::string date_to_ctime(std::string_view packed) {
    const std::tm tm = local_tm(packed_date_seconds(packed));
    return str_format("%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", weekday_names[tm.tm_wday],
                      month_names[tm.tm_mon], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                      tm.tm_year + 1900);
}

std::optional<DisplayDate> display_date(std::string_view packed) {
    std::optional<PackedDate> date = read_packed_date(packed);
    if (!date) return std::nullopt;
    // Shifting the instant by the date's own offset lets gmtime_r yield the wall clock of that
    // zone: 22:13:19 UTC with -0800 shows as 14:13:19.
    const std::time_t shown = static_cast<std::time_t>(date->seconds + zone_offset(date->zone));
    std::tm tm{};
    if (!gmtime_r(&shown, &tm)) return std::nullopt;
    DisplayDate out;
    out.year = std::to_string(tm.tm_year + 1900);
    out.month = month_names[tm.tm_mon];
    out.day = std::to_string(tm.tm_mday);
    // The weekday is the stored one, not recomputed from the shifted time. The zone can be moved
    // out only after zone_offset has read it.
    out.weekday = std::move(date->weekday);
    out.zone = std::move(date->zone);
    out.time = mil_time()
                   ? str_format("%2d:%02d", tm.tm_hour, tm.tm_min)
                   : str_format("%2d:%02d%s", twelve(tm.tm_hour), tm.tm_min, label(tm.tm_hour));
    out.whole = str_format("%s %2d, ", out.month.c_str(), tm.tm_mday) + out.time;
    return out;
}
