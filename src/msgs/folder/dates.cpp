/*
 * Turns calendar fields and a zone into a packed date, a string of UTC seconds, weekday and zone
 * run together, and reads such strings back. make_date fills absent fields from the local clock,
 * checks them and hands them to pack_fields, which works out the instant and has pack_date write
 * the text. Fields count years from 1900 and months from 0, whereas days_to_month, days_in_month
 * and day_of_week take months from 1. PackedText, at the end, keeps short texts in place and
 * longer ones on the heap.
 */
#include "msgs/folder/dates.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ostream>

#include "general/strfmt.h"
#include "msgs/folder/date_internal.h"
#include "msgs/folder/date_scan.h"

namespace {

struct ZoneRow {
    std::string_view name;
    int hours;
    int minutes;  // always added, whatever the sign of the hours
};

// Matched in order, so a name that stands twice has the offset of its first
// row.  The European names carry their true offsets.
constexpr ZoneRow zone_table[] = {
    {"YST", -9, 0},    {"YDT", -8, 0},    {"AST", -4, 0},    {"ADT", -3, 0},   {"RST", -1, 0},
    {"RDT", 0, 0},     {"CET", 1, 0},     {"DCT", 10, 30},   {"MET", 1, 0},    {"DMT", 12, 0},
    {"CST", -6, 0},    {"CDT", -5, 0},    {"CIT", 12, 45},   {"IDT", 13, 45},  {"EET", 2, 0},
    {"DET", 11, 0},    {"EST", -5, 0},    {"EDT", -4, 0},    {"WET", 0, 0},    {"WDT", 3, 0},
    {"UST", 4, 0},     {"UDT", 5, 0},     {"GST", -3, 0},    {"GDT", -2, 0},   {"HST", -10, 0},
    {"HDT", -9, 0},    {"IST", 5, 30},    {"IDT", 6, 30},    {"FST", 3, 30},   {"FDT", 4, 30},
    {"JST", 9, 0},     {"JDT", 10, 0},    {"KST", 4, 30},    {"KDT", 5, 30},   {"MAT", -2, 0},
    {"MAD", -1, 0},    {"OST", -11, 0},   {"ODT", -10, 0},   {"MST", -7, 0},   {"MDT", -6, 0},
    {"ZST", 12, 0},    {"ZDT", 13, 0},    {"NFT", 1, 0},     {"FET", 2, 0},    {"PST", -8, 0},
    {"PDT", -7, 0},    {"VST", 5, 0},     {"VDT", 6, 0},     {"QST", 3, 0},    {"QDT", 4, 0},
    {"LST", 2, 0},     {"LDT", 3, 0},     {"NST", -3, 30},   {"NDT", -2, 30},  {"SST", -3, 45},
    {"SDT", -2, 45},   {"TST", 8, 0},     {"TDT", 9, 0},     {"THT", 6, 0},    {"HDT", 7, 0},
    {"TJT", 7, 0},     {"TDT", 8, 0},     {"XST", 3, 0},     {"XDT", 4, 0},    {"BST", 1, 0},
    {"UCT", 0, 0},     {"WAT", 8, 0},     {"WDT", 9, 0},     {"UT", 0, 0},     {"GMT", 0, 0},
    {"UTC", 0, 0},     {"EEST", 3, 0},    {"EET DST", 3, 0}, {"MEST", 2, 0},   {"MET DST", 2, 0},
    {"WEST", 1, 0},    {"WET DST", 1, 0}, {"AEST", 10, 0},   {"AESST", 11, 0}, {"ACST", 9, 30},
    {"ACSST", 10, 30}, {"AWST", 8, 0},    {"A", 1, 0},       {"B", 2, 0},      {"C", 3, 0},
    {"D", 4, 0},       {"E", 5, 0},       {"F", 6, 0},       {"G", 7, 0},      {"H", 8, 0},
    {"I", 9, 0},       {"K", 10, 0},      {"L", 11, 0},      {"M", 12, 0},     {"N", -1, 0},
    {"O", -2, 0},      {"P", -3, 0},      {"Q", -4, 0},      {"R", -5, 0},     {"S", -6, 0},
    {"T", -7, 0},      {"U", -8, 0},      {"V", -9, 0},      {"W", -10, 0},    {"X", -11, 0},
    {"Y", -12, 0},     {"Z", 0, 0},
};

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool is_leap(int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Days from 1970-01-01 to the first of a month (1-12) of a year in full,
// in the proleptic Gregorian calendar.
int64_t days_to_month(int64_t year, int month) {
    // The year is taken to start in March, which puts the leap day at its end; January and
    // February belong to the year before.
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (month + 9) % 12;  // March is 0
    const int64_t doy = (153 * mp + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the count reached for 1970-01-01: 4 *
    // 146097 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

// Rounds towards minus infinity where / rounds towards zero: floor_div(-1, 12) is -1, so a month
// before January falls in the previous year.
int64_t floor_div(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

}  // namespace

// Indexed by tm_wday and day_of_week, Sunday first. Each name has to keep three letters, since
// read_packed_date takes exactly three bytes for the weekday.
const char* const weekday_names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Made at its exact size (a reserve would round the room up): every
// message record keeps two.
std::string pack_date(const PackedDate& date) {
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, date.seconds).ptr;
    const std::string_view weekday = std::string_view(date.weekday).substr(0, 3);
    const auto n = static_cast<size_t>(end - digits);
    std::string out(n + weekday.size() + date.zone.size(), '\0');
    char* at = std::copy(digits, end, out.data());
    at = std::copy(weekday.begin(), weekday.end(), at);
    std::copy(date.zone.begin(), date.zone.end(), at);
    return out;
}

// The number ends at the first byte that is not a digit, so the weekday can follow without a
// separator: 1420063999Wed-0800 splits into 1420063999, Wed and -0800. Fewer than three bytes
// after the number refuse the text, while an empty zone is accepted.
std::optional<PackedDate> read_packed_date(std::string_view packed) {
    PackedDate date;
    const char* end = packed.data() + packed.size();
    auto [p, ec] = std::from_chars(packed.data(), end, date.seconds);
    if (ec != std::errc() || end - p < 3) return std::nullopt;
    date.weekday.assign(p, 3);
    date.zone.assign(p + 3, end);
    return date;
}

// Reads the number alone, so it accepts a text that read_packed_date refuses for a missing
// weekday. A failure gives 0, the same as the epoch itself.
int64_t packed_date_seconds(std::string_view packed) {
    int64_t seconds = 0;
    if (std::from_chars(packed.data(), packed.data() + packed.size(), seconds).ec != std::errc())
        return 0;
    return seconds;
}

int compare_packed_dates(std::string_view a, std::string_view b) {
    const int64_t x = packed_date_seconds(a), y = packed_date_seconds(b);
    // Compared, not subtracted, as a 64-bit difference may not fit an int. Only the instant
    // counts: one moment written in two zones gives 0.
    return x < y ? -1 : x > y ? 1 : 0;
}

int64_t zone_offset(std::string_view zone) {
    const bool signed_zone = !zone.empty() && (zone[0] == '+' || zone[0] == '-');
    // The zone of nearly every date, "+0100", at once: the layouts below
    // read it so.
    if (zone.size() == 5 && signed_zone &&
        std::all_of(zone.begin() + 1, zone.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int64_t n = (zone[1] - '0') * 1000 + (zone[2] - '0') * 100 + (zone[3] - '0') * 10 +
                          (zone[4] - '0');
        return (zone[0] == '-' ? -1 : 1) * ((n % 100) * 60 + (n / 100) * 3600);
    }
    // Only a zone that begins with its sign is read by the layouts.
    if (!signed_zone) {
        for (const ZoneRow& row : zone_table)
            if (equal_nocase(zone, row.name)) return row.hours * 3600 + row.minutes * 60;
        // An unknown or empty name counts as UTC. pack_fields relies on this when it passes "" to
        // get the wall time unshifted.
        return 0;
    }
    // "+01:00" is an hour, as ISO 8601 writes it, not a minute.
    const ScanResult colon = date_scan(zone, "%1[-+]%2[0-9]:%2[0-9]");
    if (colon.count == 3) {
        auto number = [](std::string_view digits) {
            int n = 0;
            for (const char c : digits) n = n * 10 + (c - '0');
            return n;
        };
        const int64_t sign = colon.values[0].text == "-" ? -1 : 1;
        return sign * (number(colon.values[1].text) * 3600 + number(colon.values[2].text) * 60);
    }
    const ScanResult numeric = date_scan(zone, "%1[-+]%d");
    if (numeric.count == 2) {
        const int64_t n = numeric.values[1].number;
        const int64_t sign = numeric.values[0].text == "-" ? -1 : 1;
        return sign * ((n % 100) * 60 + (n / 100) * 3600);
    }
    for (const ZoneRow& row : zone_table)
        if (equal_nocase(zone, row.name)) return row.hours * 3600 + row.minutes * 60;
    return 0;
}

int64_t to_gmt_seconds(const DateFields& fields, std::string_view zone, int sign) {
    // Year and month become one count of months, so a month outside 0-11 carries into the year:
    // year 114 with month 12 gives 1380, which is January 2015.
    const int64_t months = static_cast<int64_t>(fields.year) * 12 + fields.month;
    const int64_t year = floor_div(months, 12) + 1900;
    const int month = static_cast<int>(months - floor_div(months, 12) * 12) + 1;
    const int64_t days = days_to_month(year, month) + fields.day - 1;
    // Zones east of UTC are ahead of it, so sign 1 takes the offset away: 14:13:19 at -0800
    // becomes 22:13:19 UTC. A sign of -1 adds it.
    return days * 86400 + int64_t{fields.hour} * 3600 + int64_t{fields.min} * 60 + fields.sec -
           sign * zone_offset(zone);
}

int day_of_week(int year, int month, int day) {
    const int64_t days = days_to_month(int64_t{year} + 1900, month) + day - 1;
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

int days_in_month(int year, int month) {
    if (month < 1 || month > 12) return 0;
    return month == 2 && is_leap(year) ? 29 : month_days[month - 1];
}

// Tests only the letters needed to tell the English names apart, in either case, so "September"
// and "Sept" both give 9. A name too short to decide, such as "Ju", gives -1.
int month_index(std::string_view name) {
    auto at = [&](std::size_t i) { return i < name.size() ? lower(name[i]) : '\0'; };
    switch (at(0)) {
        case 'a':
            return at(1) == 'p' ? 4 : at(1) == 'u' ? 8 : -1;
        case 'd':
            return 12;
        case 'f':
            return 2;
        case 'j':
            if (at(1) == 'a') return 1;
            if (at(1) == 'u' && at(2) == 'n') return 6;
            if (at(1) == 'u' && at(2) == 'l') return 7;
            return -1;
        case 'm':
            return at(2) == 'r' ? 3 : at(2) == 'y' ? 5 : -1;
        case 'n':
            return 11;
        case 'o':
            return 10;
        case 's':
            return 9;
        default:
            return -1;
    }
}

int full_year(int64_t written) {
    if (written < 0 || written > 9999) return -1;
    if (written < 50) return static_cast<int>(written + 2000);
    if (written < 1000) return static_cast<int>(written + 1900);
    return static_cast<int>(written);
}

bool fields_valid(const DateFields& f) {
    return f.month >= 0 && f.month <= 11 && f.day >= 1 &&
           f.day <= days_in_month(f.year + 1900, f.month + 1) && f.hour >= 0 && f.hour <= 23 &&
           f.min >= 0 && f.min <= 59 && f.sec >= 0 && f.sec <= 60;
}

std::tm local_tm(int64_t at) {
    const std::time_t t = static_cast<std::time_t>(at);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) gmtime_r(&t, &tm);
    return tm;
}

namespace {

LocalZone zone_of(const std::tm& tm) {
    LocalZone zone;
    zone.offset = tm.tm_gmtoff;
    zone.local = {tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon, tm.tm_year};
    zone.weekday = tm.tm_wday;
    const std::string_view name = tm.tm_zone ? tm.tm_zone : "";
    // The C library's name is kept only if zone_offset reads the same offset back from it, or the
    // date would later show another hour. CST in a zone at +0800 is refused, since the table has
    // it at -0600, and +0800 is written instead. The length and blank tests match the parser,
    // which reads a zone as one word of up to 7 bytes.
    if (!name.empty() && name.size() <= 7 && name.find(' ') == std::string_view::npos &&
        zone_offset(name) == zone.offset) {
        zone.name = name;
    } else {
        const int64_t magnitude = zone.offset < 0 ? -zone.offset : zone.offset;
        zone.name = str_format("%c%02ld%02ld", zone.offset > 0 ? '+' : '-',
                               static_cast<long>(magnitude / 3600),
                               static_cast<long>(magnitude % 3600 / 60));
    }
    return zone;
}

}  // namespace

LocalZone local_zone_name(int64_t at) {
    return zone_of(local_tm(at));
}

std::string pack_fields(const DateFields& fields, std::string_view zone) {
    PackedDate date;
    // The weekday belongs to the date as written, in its own zone, which may differ from the day
    // in UTC.
    date.weekday = weekday_names[day_of_week(fields.year, fields.month + 1, fields.day)];
    if (zone.empty()) {
        // The offset in effect at the wall time read as UTC is near enough to
        // find the instant; a second look settles the hours next to a change
        // of summer time (a wall time that does not exist moves forward).
        const int64_t wall = to_gmt_seconds(fields, "", 1);
        const int64_t guess = local_tm(wall).tm_gmtoff;
        date.seconds = wall - guess;
        std::tm tm = local_tm(date.seconds);
        // In New York on 2015-03-08 a wall time of 04:00 first gets -5 hours, hence 09:00 UTC,
        // where summer time already gives -4; the second pass yields 08:00 UTC, which is 04:00
        // there.
        if (tm.tm_gmtoff != guess) {
            date.seconds = wall - tm.tm_gmtoff;
            tm = local_tm(date.seconds);
        }
        date.zone = zone_of(tm).name;
    } else {
        date.seconds = to_gmt_seconds(fields, zone, 1);
        date.zone = zone;
    }
    return pack_date(date);
}

std::optional<std::string> make_date(int year, int month, int day, int hour, int minute, int second,
                                     std::string_view zone) {
    // Starts from the present local time; an argument below its field's lowest value, such as -1,
    // leaves that field as it is now.
    DateFields f = local_zone_name(static_cast<int64_t>(std::time(nullptr))).local;
    if (second >= 0) f.sec = second;
    if (minute >= 0) f.min = minute;
    if (hour >= 0) f.hour = hour;
    if (day >= 1) f.day = day;
    if (month >= 1) f.month = month - 1;
    if (year >= 1) {
        const int full = full_year(year);
        if (full < 0) return std::nullopt;
        f.year = full - 1900;
    }
    // Checked only once all fields are merged, as whether a day exists depends on month and year:
    // a day 31 kept from today is refused with month 4.
    if (!fields_valid(f)) return std::nullopt;
    return pack_fields(f, zone);
}

PackedText& PackedText::assign(std::string_view text) {
    if (text.size() > small_max) {
        // The new string is built before the old one is freed, so the text may be a view of it.
        // small_ and size_ keep their former values here, so a reader has to look at long_ first.
        long_ = std::make_unique<std::string>(text);
        return *this;
    }
    // The text may lie in this one's own long string: copied before it goes.
    if (!text.empty()) std::memmove(small_, text.data(), text.size());
    // The text may fill small_max bytes, so small_ needs one more for this null.
    small_[text.size()] = '\0';
    size_ = static_cast<unsigned char>(text.size());
    long_.reset();
    return *this;
}

std::string operator+(const std::string& a, const PackedText& b) { return std::string(a).append(b.view()); }
std::string operator+(std::string&& a, const PackedText& b) { return std::move(a.append(b.view())); }
std::string operator+(const char* a, const PackedText& b) { return std::string(a).append(b.view()); }
std::string operator+(const PackedText& a, std::string_view b) { return std::string(a.view()).append(b); }
std::ostream& operator<<(std::ostream& out, const PackedText& text) { return out << text.view(); }
