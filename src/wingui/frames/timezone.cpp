/*
 * Turns the time zone text that a profile stores into a value for the process's TZ variable and
 * puts it in force. The zones table pairs each stored text with a POSIX rule or a name of the zone
 * database; tz_index searches it and tz_table_value reads it by position. tz_env_value asks the
 * table first and then accepts a name that is_system_zone finds on disk, and apply_time_zone sets
 * or removes TZ by that answer. The table is constant, so what changes here is the process
 * environment and the C library's zone data.
 */
#include "wingui/frames/timezone.h"

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <ctime>

namespace {

// POSIX offsets count hours west of Greenwich, so "EST5" is UTC-5 and "JST-9" is UTC+9; the signs
// of the stored texts run the same way.
struct Zone {
    std::string_view stored;
    std::string_view tz;
};

// The standard forms never change their offset, so a POSIX string is
// exact for them.  A daylight-saving form names the place whose rules it
// stands for; where no place keeps that offset with daylight saving, the
// rule is the usual one of its hemisphere (the European dates in the
// north, the Australian ones in the south).
constexpr std::array<Zone, tz_count> zones{{
    {"YST+09:00", "YST9"},
    {"YST+09:00YDT", "America/Anchorage"},
    {"AST+04:00", "AST4"},
    {"AST+04:00ADT", "America/Halifax"},
    {"RST+01:00", "RST1"},
    {"RST+01:00RDT", "Atlantic/Azores"},
    {"CET-09:30", "CET-9:30"},
    {"CET-09:30DCT", "Australia/Adelaide"},
    {"MET-11:00", "MET-11"},
    {"MET-11:00DMT", "Pacific/Norfolk"},
    {"CST+06:00", "CST6"},
    {"CST+06:00CDT", "America/Chicago"},
    {"CIT-12:45", "CIT-12:45"},
    {"CIT-12:45IDT", "Pacific/Chatham"},
    {"EET-10:00", "EET-10"},
    {"EET-10:00DET", "Australia/Sydney"},
    {"EST+05:00", "EST5"},
    {"EST+05:00EDT", "America/New_York"},
    {"WET-02:00", "WET-2"},
    {"WET-02:00WDT", "Europe/Helsinki"},
    {"UST-04:00", "UST-4"},
    {"UST-04:00UDT", "UST-4UDT,M3.5.0,M10.5.0/3"},
    {"GST+03:00", "GST3"},
    {"GST+03:00GDT", "America/Miquelon"},
    {"HST+10:00", "HST10"},
    {"HST+10:00HDT", "America/Adak"},
    {"IST-05:30", "IST-5:30"},
    {"IST-05:30IDT", "IST-5:30IDT,M3.5.0,M10.5.0/3"},
    {"FST-03:30", "FST-3:30"},
    {"FST-03:30FDT", "FST-3:30FDT,M3.5.0,M10.5.0/3"},
    {"JST-09:00", "JST-9"},
    {"JST-09:00JDT", "JST-9JDT,M3.5.0,M10.5.0/3"},
    {"KST-04:30", "KST-4:30"},
    {"KST-04:30KDT", "KST-4:30KDT,M3.5.0,M10.5.0/3"},
    {"MAT+02:00", "MAT2"},
    {"MAT+02:00MAD", "MAT2MAD,M3.2.0,M11.1.0"},
    {"OST+11:00", "OST11"},
    {"OST+11:00ODT", "OST11ODT,M3.2.0,M11.1.0"},
    {"MST+07:00", "MST7"},
    {"MST+07:00MDT", "America/Denver"},
    {"ZST-12:00", "ZST-12"},
    {"ZST-12:00ZDT", "Pacific/Auckland"},
    {"NFT-01:00", "NFT-1"},
    {"NFT-01:00FET", "Europe/Paris"},
    {"PST+08:00", "PST8"},
    {"PST+08:00PDT", "America/Los_Angeles"},
    {"VST-05:00", "VST-5"},
    {"VST-05:00VDT", "VST-5VDT,M3.5.0,M10.5.0/3"},
    {"QST-03:00", "QST-3"},
    {"QST-03:00QDT", "QST-3QDT,M3.5.0,M10.5.0/3"},
    {"LST-02:00", "LST-2"},
    {"LST-02:00LDT", "Europe/Helsinki"},
    {"NST+03:30", "NST3:30"},
    {"NST+03:30NDT", "America/St_Johns"},
    {"SST+03:45", "SST3:45"},
    {"SST+03:45SDT", "SST3:45SDT,M3.2.0,M11.1.0"},
    {"TST-08:00", "TST-8"},
    {"TST-08:00TDT", "TST-8TDT,M3.5.0,M10.5.0/3"},
    {"THT-06:00", "THT-6"},
    {"THT-06:00HDT", "THT-6HDT,M3.5.0,M10.5.0/3"},
    {"TJT-07:00", "TJT-7"},
    {"TJT-07:00TDT", "TJT-7TDT,M3.5.0,M10.5.0/3"},
    {"XST-03:00", "XST-3"},
    {"XST-03:00XDT", "XST-3XDT,M3.5.0,M10.5.0/3"},
    {"UCT00:00BST", "Europe/London"},
    {"UCT00:00", "UCT0"},
    {"WAT-08:00", "WAT-8"},
    {"WAT-08:00WDT", "WAT-8WDT,M3.5.0,M10.5.0/3"},
}};

// A name of the system's zone database: letters, digits and "_+-" parts
// joined by "/", a file below the database's directory.
bool is_system_zone(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/') return false;
    std::string_view part;
    // The loop goes one step past the end so that the last part is checked like those before a
    // "/".
    for (size_t i = 0, start = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/') {
            char c = name[i];
            // A dot is not allowed, so ".." cannot lead out of the database's directory.
            bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '+' || c == '-';
            if (!ok) return false;
            continue;
        }
        part = name.substr(start, i - start);
        // An empty part comes from a doubled "/", as in "Europe//Paris".
        if (part.empty() || part.front() == '-' || part.front() == '+') return false;
        start = i + 1;
    }
    // TZDIR set to an empty text counts as not set.
    const char* dir = std::getenv("TZDIR");
    std::string path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + std::string(name);
    struct stat st {};
    // A directory such as "America" exists too but is no zone, so S_ISREG turns it down.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string_view tz_table_value(int index) {
    if (index < 0 || index >= tz_count) return {};
    return zones[static_cast<size_t>(index)].stored;
}

std::optional<int> tz_index(std::string_view value) {
    for (size_t i = 0; i < zones.size(); ++i)
        if (zones[i].stored == value) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<std::string> tz_env_value(std::string_view stored) {
    // Every stored text of the table holds a colon, which is_system_zone refuses, so the two
    // lookups cannot both match.
    if (auto i = tz_index(stored)) return std::string(zones[static_cast<size_t>(*i)].tz);
    if (is_system_zone(stored)) return std::string(stored);
    return std::nullopt;
}

void apply_time_zone(std::string_view stored) {
    // The C library may go on using its old zone data until tzset reads TZ again, so tzset follows
    // both branches.
    if (auto tz = tz_env_value(stored))
        ::setenv("TZ", tz->c_str(), 1);
    else
        ::unsetenv("TZ");  // the system's zone
    ::tzset();
}
