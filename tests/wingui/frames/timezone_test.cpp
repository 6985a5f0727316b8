/*
 * Holds the stored time zone strings against outside answers: date gives the offset and
 * abbreviation at a moment, and zdump lists the moments when a zone changes. A stored string goes
 * through apply_time_zone, which sets or clears TZ, and a date started afterwards works under that
 * zone. The zone must therefore be applied before date_at is called. Tests that need these tools
 * are skipped where they are not installed.
 */
#include "wingui/frames/timezone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

#include "settings_env.h"
#include "support/test_util.h"

namespace {

// The UTC offset in seconds and the zone's abbreviation at `t`, as
// coreutils' date gives them under the current TZ.
std::pair<long, std::string> date_at(std::time_t t) {
    std::string out = run_tool({find_tool("date"), "-d", "@" + std::to_string(t), "+%z %Z"}, "").output;
    std::istringstream in(out);
    std::string z, name;
    in >> z >> name;
    // %z is a sign and four digits, so another length means that date gave no usable answer. The
    // raw output then stands in for the name and shows up in the failed expectation.
    if (z.size() != 5) return {-999999, out};
    // For -0330 this is (3 * 60 + 30) * 60 = 12600; the sign is applied afterwards, so it covers
    // the minutes too.
    long secs = (std::stol(z.substr(1, 2)) * 60 + std::stol(z.substr(3, 2))) * 60;
    return {z[0] == '-' ? -secs : secs, name};
}

// Noon UTC on the given day, with mon from 1 to 12. timegm ignores TZ, so the moment does not
// depend on the zone applied last.
std::time_t utc(int y, int mon, int d) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = d;
    tm.tm_hour = 12;
    return ::timegm(&tm);
}

TEST(TimeZones, TheListStaysWhatIsStored) {
    ASSERT_EQ(tz_table_value(0), "YST+09:00");
    EXPECT_EQ(tz_table_value(67), "WAT-08:00WDT");
    EXPECT_EQ(tz_table_value(68), "");
    EXPECT_EQ(tz_table_value(-1), "");
    EXPECT_EQ(tz_index("UCT00:00BST"), 64);
    EXPECT_EQ(tz_index("UCT00:00"), 65);
    EXPECT_EQ(tz_index("EST+05:00EDT"), 17);
    EXPECT_EQ(tz_index("Europe/London"), std::nullopt);
    // The round trip also rules out duplicates: two equal entries could not both give back their
    // own index.
    for (int i = 0; i < tz_count; ++i) EXPECT_EQ(tz_index(tz_table_value(i)), i);
    EXPECT_EQ(tz_env_value("Europe/Berlin"), "Europe/Berlin");
    for (const char* bad : {"", "../../etc/passwd", "/etc/localtime", "Nowhere/City", "EST5EDT;rm"})
        EXPECT_EQ(tz_env_value(bad), std::nullopt) << bad;
}

TEST(TimeZones, LocalTimeFollowsTheZonesOwnRules) {
    if (find_tool("date").empty()) GTEST_SKIP() << "date is not installed";
    SettingsEnv env;
    env.keep("TZ", std::nullopt);
    struct Case {
        const char* stored;
        std::time_t when;
        long offset;
        const char* abbrev;
    } cases[] = {
        {"UCT00:00BST", utc(2026, 7, 15), 3600, "BST"},        // London in July
        {"UCT00:00BST", utc(2026, 1, 15), 0, "GMT"},
        {"EET-10:00DET", utc(2026, 1, 15), 39600, "AEDT"},     // Sydney in January
        {"EET-10:00DET", utc(2026, 7, 15), 36000, "AEST"},
        {"EET-10:00", utc(2026, 1, 15), 36000, "EET"},         // no daylight saving
        {"EST+05:00EDT", utc(2026, 7, 15), -4 * 3600, "EDT"},
        {"NST+03:30", utc(2026, 7, 15), -(3 * 3600 + 1800), "NST"},
        {"IST-05:30IDT", utc(2026, 7, 15), 6 * 3600 + 1800, "IDT"},
        {"IST-05:30IDT", utc(2026, 12, 15), 5 * 3600 + 1800, "IST"},
        {"UCT00:00", utc(2026, 7, 15), 0, "UCT"},
    };
    for (const Case& c : cases) {
        apply_time_zone(c.stored);
        auto [off, name] = date_at(c.when);
        EXPECT_EQ(off, c.offset) << c.stored;
        EXPECT_EQ(name, c.abbrev) << c.stored;
        // localtime_r need not read TZ again, so this asks whether the zone is in force here and
        // not only in child processes.
        std::tm tm{};
        ASSERT_NE(::localtime_r(&c.when, &tm), nullptr);
        EXPECT_EQ(tm.tm_gmtoff, c.offset) << c.stored << " in this process";
    }
    // Every daylight-saving form changes by an hour in the year; every
    // standard form never does.
    for (int i = 0; i < tz_count; ++i) {
        apply_time_zone(tz_table_value(i));
        // In Sydney the daylight offset is January's and the difference is 36000 - 39600 = -3600,
        // hence labs below.
        long jan = date_at(utc(2026, 1, 15)).first, jul = date_at(utc(2026, 7, 15)).first;
        // The daylight form has the odd index of its pair, as 17 does; only at 64 and 65 is the
        // order reversed.
        bool daylight = i == 64 || (i % 2 == 1 && i != 65);
        EXPECT_EQ(std::labs(jul - jan), daylight ? 3600 : 0) << tz_table_value(i);
    }
}

TEST(TimeZones, TheSystemsDatabaseAndOurTzAgreeAtEveryChange) {
    if (find_tool("zdump").empty() || find_tool("date").empty()) GTEST_SKIP() << "no zdump";
    SettingsEnv env;
    env.keep("TZ", std::nullopt);
    for (const char* stored : {"UCT00:00BST", "EET-10:00DET", "PST+08:00PDT", "ZST-12:00ZDT"}) {
        auto zone = tz_env_value(stored);
        ASSERT_TRUE(zone && zone->find('/') != std::string::npos) << stored;
        std::string listing = run_tool({find_tool("zdump"), "-v", "-c", "2025,2027", *zone}, "").output;
        apply_time_zone(stored);
        int checked = 0;
        for (const std::string& line : lines_of(listing)) {
            // "Zone  Sun Mar 29 00:59:59 2026 UT = Sun Mar 29 ... GMT isdst=0 gmtoff=0"
            size_t ut = line.find(" UT = ");
            size_t off = line.find("gmtoff=");
            if (ut == std::string::npos || off == std::string::npos) continue;
            // Cuts off the zone's name by its length and leaves the UTC moment in front of " UT =
            // ".
            std::string when = line.substr(zone->size(), ut - zone->size());
            std::tm tm{};
            ASSERT_NE(::strptime(when.c_str(), " %a %b %d %H:%M:%S %Y", &tm), nullptr) << line;
            std::time_t t = ::timegm(&tm);
            EXPECT_EQ(date_at(t).first, std::stol(line.substr(off + 7))) << line;
            ++checked;
        }
        // Keeps a listing with no usable lines from passing unnoticed, since the loop would then
        // have compared nothing.
        EXPECT_GE(checked, 4) << stored;
    }
    // No zone key, or one we do not know: the system's zone.
    for (const char* none : {"", "XYZ+99:00"}) {
        // A known zone comes first, so that a missing TZ below is the work of the second call.
        apply_time_zone("EST+05:00EDT");
        EXPECT_STREQ(std::getenv("TZ"), "America/New_York");
        apply_time_zone(none);
        EXPECT_EQ(std::getenv("TZ"), nullptr) << none;
    }
}

}  // namespace
