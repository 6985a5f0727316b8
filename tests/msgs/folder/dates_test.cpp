/*
 * Checks the reading, arithmetic, comparing and writing of mail dates, which are kept as packed
 * text: seconds since 1970, a three-letter weekday and the zone, run together as in
 * "809039109Mon-0700". Tests on the Dates fixture run with TZ set to central Europe, and a
 * LocalZoneAs in an inner scope switches the zone until that scope ends. Most expectations are
 * fixed tables of text and packed result, many built on one instant, aug21, so that rows differ by
 * plain hour offsets. A later test runs a table of texts through parse_date and through Python's
 * email package in three zones and compares the instants. The last test needs no zone and
 * exercises the string type that holds a packed date.
 */
#include "msgs/folder/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "msgs/folder/date_internal.h"
#include "shell/engine_state.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "support/test_util.h"

namespace {

// Zones written out in POSIX form, so that no zone file of the machine is
// consulted: central Europe and the US east coast with their summer times.
constexpr const char* tz_europe = "CET-1CEST,M3.5.0,M10.5.0/3";
// POSIX writes the offset as what must be added to local time to reach UTC, so "EST5" lies five
// hours behind UTC and "CET-1" one hour ahead. The rules after the comma hold for whatever year is
// asked about, 1995 included: summer time runs here from the second Sunday of March to the first
// Sunday of November.
constexpr const char* tz_us_east = "EST5EDT,M3.2.0,M11.1.0";

// Sets TZ for the life of the object and puts the old value back after.
class LocalZoneAs {
public:
    // The old value is copied into old_ before setenv runs, because the pointer from getenv may
    // not outlive a change of the variable. tzset then makes the C library take up the new zone;
    // localtime_r, for one, is not required to look at TZ by itself.
    explicit LocalZoneAs(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    // Objects may be nested, as each puts back what it found: an inner one in a test body returns
    // to the fixture's zone, and the fixture's own returns to the zone of the process. They must
    // end in the reverse order of their making, which block scope gives.
    ~LocalZoneAs() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the old zone a second time, at a moment when another zone may be in
    // force.
    LocalZoneAs(const LocalZoneAs&) = delete;
    LocalZoneAs& operator=(const LocalZoneAs&) = delete;

private:
    // Empty means that TZ was not set at all, which differs from TZ set to an empty text; the
    // destructor unsets the variable in the first case.
    std::optional<std::string> old_;
};

// GoogleTest builds a new fixture object for each test, so a test body starts in tz_europe even if
// the one before it changed zones.
class Dates : public ::testing::Test {
protected:
    LocalZoneAs zone_{tz_europe};
};

// 1995-08-21 14:05:09 UTC, and the same wall time in a few zones.
constexpr int64_t aug21 = 809013909;
constexpr int64_t hour = 3600;
constexpr int64_t minute = 60;

// One text and the packed date expected from it. For "Mon, 21 Aug 1995 14:05:09 -0700" the seconds
// are 809013909 + 7 * 3600 = 809039109, followed by "Mon" and the zone as written.
struct ParseCase {
    const char* text;
    const char* packed;  // null: refused
};

// The weekday belongs to the day as written in the sender's zone, not to the resulting UTC
// instant. The leap second row shows it: 31 Dec 1998 23:59:60 GMT becomes 915148800, which is
// midnight of Friday 1 January, yet is packed as "Thu". With a PM mark 06:09:22 EDT is 18:09:22,
// or 22:09:22 UTC; 12:09:22 AM is nine minutes past midnight.
TEST_F(Dates, ParsesTheLayoutsOfMailersAndSeparatorLines) {
    const ParseCase cases[] = {
        {"Mon, 21 Aug 1995 14:05:09 -0700", "809039109Mon-0700"},
        {"21 Aug 95 14:05 EDT", "809028300MonEDT"},
        {"Mon, 21 Aug 1995 14:05:09 GMT", "809013909MonGMT"},
        {"21 Aug 1995 14:05:09 MET DST", "809006709MonMET DST"},
        {"21 Aug 1995 14:05:09 MET dst", "809006709MonMET dst"},
        {"Mon Aug 21 14:05:09 MET DST 1995", "809006709MonMET DST"},
        // The weekday is the date's own, whatever the text says.
        {"Fri, 21 Aug 1995 14:05:09 -0700", "809039109Mon-0700"},
        {"Monday, 21 Aug 1995 14:05:09 -0700", "809039109Mon-0700"},
        {"Mon,21 Aug 1995 14:05:09 -0700", "809039109Mon-0700"},
        // Missing seconds are 0, also where the weekday touches the comma.
        {"Mon,21 Aug 1995 14:05 GMT", "809013900MonGMT"},
        {"Mon, 21 Aug 1995 14:05 GMT", "809013900MonGMT"},
        {"\t  21 Aug 1995 14.05.09 GMT", "809013909MonGMT"},
        {"Mon, 21 Aug 1995 14:05:09 -0700 (PDT)", "809039109Mon-0700"},
        {"Mon Aug 21 14:05:09 PDT 1995", "809039109MonPDT"},
        {"Mon Aug 21 1995 14:05:09 PDT", "809039109MonPDT"},
        {"Mon Aug 21 1995 14:05 PDT", "809039100MonPDT"},
        {"Aug 21 14:05:09 1995 PDT", "809039109MonPDT"},
        {"21 Aug 1995 1405-0700", "809039100Mon-0700"},
        {"21 Aug 1995 1405-PDT", "809039100MonPDT"},
        {"21 Aug 1995 1405 PDT", "809039100MonPDT"},
        {"21 Aug 1995, 14:05:09 -0700", "809039109Mon-0700"},
        {"Mon 21 Aug GMT 1995 14:05", "809013900MonGMT"},
        // A 12-hour clock, its zone after the "PM".
        {"Tue, 29 Dec 2026 06:09:22 PM EDT", "1798582162TueEDT"},
        {"Tue, 29 Dec 2026 12:09:22 AM -0700", "1798528162Tue-0700"},
        {"29 Dec 2026 06:09 pm +0100", "1798564140Tue+0100"},
        {"Tue, 29 Dec 2026 06:09:22 PST", "1798553362TuePST"},
        // Hyphenated dates keep their seconds and zone.
        {"Monday, 21-Aug-95 14:05:09 GMT", "809013909MonGMT"},
        {"21-Aug-95 14:05 PDT", "809039100MonPDT"},
        {"21-Aug-95 14:05:09 PDT", "809039109MonPDT"},
        {"1995-08-21 14:05 +0200", nullptr},
        // The European zones at their true offsets.
        {"21 Aug 1995 14:05:09 CET", "809010309MonCET"},
        {"21 Aug 1995 14:05:09 MET", "809010309MonMET"},
        {"21 Aug 1995 14:05:09 EET", "809006709MonEET"},
        {"21 Aug 1995 14:05:09 WET", "809013909MonWET"},
        {"21 Aug 1995 14:05:09 WET DST", "809010309MonWET DST"},
        // Unknown zones count as UTC; a long one is read up to 7 bytes.
        {"21 Aug 1995 14:05:09 XYZ", "809013909MonXYZ"},
        {"21 Aug 1995 14:05:09 America/New_York", "809013909MonAmerica"},
        // Two-digit years by RFC 5322, three digits from 1900, 64-bit seconds.
        {"21 Aug 05 14:05 EDT", "1124647500SunEDT"},
        {"1 Jan 00 00:00:00 GMT", "946684800SatGMT"},
        {"31 Dec 49 23:59:59 GMT", "2524607999FriGMT"},
        {"1 Jan 50 00:00:00 GMT", "-631152000SunGMT"},
        {"1 Jan 105 00:00:00 GMT", "1104537600SatGMT"},
        {"1 Jan 1969 00:00:00 GMT", "-31536000WedGMT"},
        {"1 Mar 2100 00:00:00 GMT", "4107542400MonGMT"},
        {"31 Dec 9999 23:59:59 GMT", "253402300799FriGMT"},
        {"29 Feb 2000 12:00:00 GMT", "951825600TueGMT"},
        {"31 Dec 1998 23:59:60 GMT", "915148800ThuGMT"},
        // Text after the date, and a month known by its first letter.
        {"21 Aug 1995 14:05:09 GMT extra", "809013909MonGMT"},
        {"21 Foo 1995 14:05:09 GMT", "793375509TueGMT"},
        // Not dates.
        {"", nullptr},
        {"yesterday", nullptr},
        {"Mon, 21 Aug 1995", nullptr},
        {"Mon Aug 21 14:05 1995", nullptr},
        {"21 Xyz 1995 14:05:09 GMT", nullptr},
        {"21 Jux 1995 14:05:09 GMT", nullptr},
        {"32 Aug 1995 14:05:09 GMT", nullptr},
        {"0 Aug 1995 14:05:09 GMT", nullptr},
        {"29 Feb 1995 14:05:09 GMT", nullptr},
        {"29 Feb 2100 14:05:09 GMT", nullptr},
        {"21 Aug 1995 24:00:00 GMT", nullptr},
        {"21 Aug 1995 14:60:00 GMT", nullptr},
        {"21 Aug 1995 -1:05:00 GMT", nullptr},
        {"21 Aug 10000 14:05:09 GMT", nullptr},
        {"21 Aug -5 14:05:09 GMT", nullptr},
        {"99999999999999999999999 Aug 1995 14:05:09 GMT", nullptr},
        {"21 Aug 99999999999999999999999 14:05:09 GMT", nullptr},
    };
    for (const ParseCase& c : cases) {
        const std::optional<std::string> packed = parse_date(c.text);
        if (c.packed) {
            // A refused text turns into "(refused)", so a wrong refusal fails as an ordinary text
            // mismatch and the table goes on.
            EXPECT_EQ(packed.value_or("(refused)"), c.packed) << c.text;
        } else {
            // The streamed part is evaluated only when the check fails, that is when packed holds
            // a value, so the dereference does not meet an empty optional.
            EXPECT_FALSE(packed) << c.text << " gave " << *packed;
        }
    }
}

// A date without a zone is local time as it was on that date, named by the
// table when the table gives the name the local offset.
TEST_F(Dates, DatesWithoutZoneTakeTheLocalZoneOfTheirDay) {
    // On 26 March 1995 the clocks go from 02:00 to 03:00, so 02:30 is taken as 03:30 at +0200,
    // which is 01:30 UTC or 796181400. On 29 October the texts 01:30 and 02:30 are one hour apart
    // on the clock but 814930200 - 814923000 = 7200 seconds apart, because the second one is
    // counted in standard time, after the clocks have gone back.
    struct Case {
        const char* tz;
        const char* text;
        const char* packed;
    } cases[] = {
        {tz_europe, "Mon Aug 21 14:05:09 1995", "809006709Mon+0200"},
        {tz_europe, "Thu Dec 21 14:05:09 1995", "819551109ThuCET"},
        {tz_europe, "Mon Aug 21 14:05:09 1995 remote from relay", "809006709Mon+0200"},
        // A wall time skipped by the change to summer time is read as the
        // hour after; one that came twice as the second, in standard time.
        {tz_europe, "Sun Mar 26 02:30:00 1995", "796181400Sun+0200"},
        {tz_europe, "Sun Oct 29 02:30:00 1995", "814930200SunCET"},
        {tz_europe, "Sun Oct 29 01:30:00 1995", "814923000Sun+0200"},
        {tz_us_east, "Mon Aug 21 14:05:09 1995", "809028309MonEDT"},
        {tz_us_east, "Thu, 21 Dec 1995 14:05:09", "819572709ThuEST"},
        {"JST-9", "21 Aug 1995 14:05:09", "808981509MonJST"},
        {"UTC0", "21 Aug 1995 14:05:09", "809013909MonUTC"},
        {"XYZ-3", "21 Aug 1995 14:05:09", "809003109Mon+0300"},
        {"<-0330>3:30", "21 Aug 1995 14:05:09", "809026509Mon-0330"},
    };
    for (const Case& c : cases) {
        // Replaces the fixture's zone for this row; it must be in force before parse_date runs,
        // since the text itself names no zone.
        LocalZoneAs tz(c.tz);
        EXPECT_EQ(parse_date(c.text).value_or("(refused)"), c.packed) << c.tz << ": " << c.text;
    }
}

// A local zone name is kept when reading that name back gives the local offset, and is replaced by
// digits otherwise. So "ABC" at offset 0 stays, as unknown names count as UTC, while the same name
// at three hours ahead becomes "+0300".
TEST_F(Dates, LocalZoneNameFollowsTheInstantGiven) {
    // 21 December 1995 13:05:09 UTC, which is 14:05:09 in central Europe.
    const int64_t winter = 819551109;  // December 1995
    struct Case {
        const char* tz;
        int64_t at;
        const char* name;
        int64_t offset;
    } cases[] = {
        {tz_europe, winter, "CET", hour},
        {tz_europe, aug21, "+0200", 2 * hour},
        {tz_us_east, winter, "EST", -5 * hour},
        {tz_us_east, aug21, "EDT", -4 * hour},
        {"UTC0", aug21, "UTC", 0},
        {"<+0545>-5:45", aug21, "+0545", 5 * hour + 45 * minute},
        {"ABC0", aug21, "ABC", 0},
        {"ABC-3", aug21, "+0300", 3 * hour},
    };
    for (const Case& c : cases) {
        LocalZoneAs tz(c.tz);
        const LocalZone zone = local_zone_name(c.at);
        EXPECT_EQ(zone.name, c.name) << c.tz;
        EXPECT_EQ(zone.offset, c.offset) << c.tz;
    }
    // The rows' zones have ended with the loop, so this is central Europe again: 14:05 UTC plus
    // two hours of summer time gives hour 16. The broken-down fields count as in struct tm, with
    // months from 0 (7 is August), years from 1900 and weekday 1 for Monday.
    const LocalZone zone = local_zone_name(aug21);
    EXPECT_EQ(zone.local.hour, 16);
    EXPECT_EQ(zone.local.day, 21);
    EXPECT_EQ(zone.local.month, 7);
    EXPECT_EQ(zone.local.year, 95);
    EXPECT_EQ(zone.weekday, 1);
}

// The two dates nearly every folder holds begin the search at the layout
// that reads them; any text, of that shape or nearly so, reads as it does
// when every layout is tried in order.
TEST_F(Dates, TheCommonDatesReadAsEveryLayoutReadsThem) {
    // Besides the two exact shapes there are near misses in width, blanks, trailing text and
    // ranges. They matter because a shortcut that accepts too much, or starts past the layout that
    // fits, would give another result than the full search.
    const char* texts[] = {
        "Thu Jan  1 00:10:12 2015", "Thu Jan 21 00:10:12 2015", "Thu Jan 1 00:10:12 2015",
        "Thu Jan  1 00:10:12 2015\n", "Thu Jan  1 00:10:12 2015 ", "Thu Jan  1 00:10:12 15",
        "Thu Jan  1 00:10:12 2015 PST", "Thu Jan  1 12:10:12 1212", "Thu Foo 99 99:99:99 9999",
        "Thu Jan  0 00:10:12 2015", "Thu Jan 00 00:10:12 0000", "Mon Aug 21 14:05:09 MET DST 1995",
        "Wed, 31 Dec 2014 14:13:19 -0800", "Wed,  9 Dec 2014 14:13:19 +0000",
        "Wed, 9 Dec 2014 14:13:19 +0100", "Wed, 31 Dec 2014 14:13:19 -0800 (PST)",
        "Wed, 31 Dec 2014 14:13:19 +9999", "Wed, 00 Dec 0000 00:00:00 +0000",
        "Wed, 31 Foo 2014 14:13:19 -0800", "Wed, 31 Dec 2014 24:61:61 -0800",
        "Wed, 31 Dec 2014 14:13:19 PM -0800", "Wed 31 Dec 2014 14:13:19 -0800",
        "Wed, 31 Dec 14 14:13:19 -0800", "Wed, 31 Dec 2014 14:13 -0800",
    };
    // Two optionals are compared, so a text that both functions refuse counts as agreement. The
    // test says that the shortcut changes nothing, not which reading is right; the fixed tables
    // cover that.
    for (const char* text : texts)
        EXPECT_EQ(parse_date(text), parse_date_every_layout(text)) << text;
}

// After the sign the digits form one number whose last two places are minutes and the rest hours:
// "+12345" is 123 hours 45 minutes, and "-9999" is -(99 * 3600 + 99 * 60) = -362340 seconds.
// Reading stops at a stray letter, so "+01a0" leaves the number 1, one minute. Names match without
// regard to case, and unknown or empty ones give 0.
TEST_F(Dates, ZoneOffsets) {
    struct Case {
        const char* zone;
        int64_t offset;
    } cases[] = {
        {"ist", 5 * hour + 30 * minute},
        {"IDT", 13 * hour + 45 * minute},
        {"XYZ", 0},
        {"", 0},
        {"+0130", 5400},
        {"-0500", -18000},
        {"+01:00", hour},
        {"-3:30", -(3 * hour + 1800)},
        {"+0000", 0},
        {"-9999", -(99 * hour + 99 * minute)},
        {"+12345", 123 * hour + 45 * minute},  // digits beyond four are hours
        {"+0100x", hour},
        {"+01a0", minute},
        {"+ 100", hour},
        {" +0100", 0},  // a zone begins with its sign
        {"cet", hour},
        {"MET DST", 2 * hour},
        {"met dst", 2 * hour},
        {"EET DST", 3 * hour},
        {"WET", 0},
        {"NST", -3 * hour + 1800},
        {"A", hour},
        {"m", 12 * hour},
        {"N", -hour},
        {"Y", -12 * hour},
        {"Z", 0},
        {"J", 0},
        {"HDT", -9 * hour},
        {"TDT", 9 * hour},
        {"WDT", 3 * hour},
        {"+", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(zone_offset(c.zone), c.offset) << c.zone;
    // Beyond any real zone, but without overflow.
    EXPECT_GT(zone_offset("+99999999999999999999"), 0);
}

// The helpers count differently, which is easy to mix up. day_of_week takes the year from 1900 and
// months from 1, and returns 1 for Monday; days_in_month takes the full year; DateFields has years
// from 1900 but months from 0.
TEST_F(Dates, CalendarArithmetic) {
    EXPECT_EQ(day_of_week(95, 8, 21), 1);
    EXPECT_EQ(day_of_week(96, 1, 1), 1);
    EXPECT_EQ(day_of_week(100, 2, 29), 2);  // 2000 is a leap year
    EXPECT_EQ(day_of_week(200, 3, 1), 1);   // 2100 is not
    EXPECT_EQ(day_of_week(69, 12, 31), 3);
    EXPECT_EQ(day_of_week(0, 1, 1), 1);
    EXPECT_EQ(day_of_week(-1800, 1, 1), 5);  // 0100-01-01
    // 2000 and 1900 tell the century rule apart: a year divisible by 100 is a leap year only if
    // 400 divides it too. Month 13 gives 0 days, so no day number can fit into it.
    const int days[][3] = {{2000, 2, 29}, {1900, 2, 28},  {2024, 2, 29}, {2023, 2, 28},
                           {2023, 4, 30}, {2023, 12, 31}, {2023, 13, 0}};
    for (const auto& d : days) EXPECT_EQ(days_in_month(d[0], d[1]), d[2]) << d[0] << "-" << d[1];
    // A month is recognised as soon as its letters leave one choice: "Dez" is December since no
    // other month starts with D, while "Jux" and "Ma" could still be several and give -1. Results
    // count from 1, unlike DateFields.
    const std::pair<const char*, int> months[] = {
        {"JULY", 7}, {"Jux", -1}, {"jan", 1}, {"feb", 2},  {"Mar", 3},  {"apr", 4},
        {"May", 5},  {"june", 6}, {"aug", 8}, {"sept", 9}, {"Oct", 10}, {"nov", 11},
        {"Dez", 12}, {"Mon", -1}, {"Ma", -1}, {"J", -1},   {"", -1},    {"-Aug-95", -1}};
    for (const auto& [name, n] : months) EXPECT_EQ(month_index(name), n) << name;

    // The order is second, minute, hour, day, month, year: 14:05:09 on 21 August 1995.
    DateFields f{9, 5, 14, 21, 7, 95};
    // With direction 1 the fields are local time in the zone and its offset is taken away, so
    // -0700 adds seven hours. Direction -1 applies the offset the other way round.
    EXPECT_EQ(to_gmt_seconds(f, "-0700", 1), aug21 + 7 * hour);
    EXPECT_EQ(to_gmt_seconds(f, "-0700", -1), aug21 - 7 * hour);
    // No range is checked at this level: day 32 simply counts on, 11 days past the 21st. The
    // refusal of such a day comes from parse_date and make_date. The empty zone counts as UTC
    // here, whereas make_date takes it as the local zone.
    f.day = 32;  // runs into September
    EXPECT_EQ(to_gmt_seconds(f, "", 1), aug21 + 11 * int64_t{86400});
    // 8100 + 1900 is the year 10000, one second past the last date that parse_date accepts,
    // 253402300799.
    f = {0, 0, 0, 1, 0, 8100};  // 10000-01-01
    EXPECT_EQ(to_gmt_seconds(f, "GMT", 1), 253402300800);
}

TEST_F(Dates, PackedDatesReadBackAndCompareAsNumbers) {
    // No separator stands between the parts: the number ends at the first letter, the next three
    // characters are the weekday, and the rest is the zone, blanks included.
    const std::optional<PackedDate> d = read_packed_date("809006709MonMET DST");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->seconds, 809006709);
    EXPECT_EQ(d->weekday, "Mon");
    EXPECT_EQ(d->zone, "MET DST");
    EXPECT_EQ(pack_date(*d), "809006709MonMET DST");
    const std::optional<PackedDate> early = read_packed_date("-31536000WedGMT");
    ASSERT_TRUE(early);
    EXPECT_EQ(early->seconds, -31536000);
    // Two letters are too few for a weekday, and in the next text the number is absent.
    EXPECT_FALSE(read_packed_date("809006709Mo"));
    EXPECT_FALSE(read_packed_date("MonGMT"));
    EXPECT_EQ(packed_date_seconds("253402300799FriGMT"), 253402300799);
    // Unreadable text yields 0, the same as the first second of 1970. A caller that has to tell
    // them apart needs read_packed_date.
    EXPECT_EQ(packed_date_seconds("junk"), 0);
    // As text "9..." sorts after "1..."; as dates it is earlier.
    EXPECT_LT(compare_packed_dates("999999999SunGMT", "1000000000SunGMT"), 0);
    EXPECT_GT(compare_packed_dates("1000000000SunGMT", "-5ThuGMT"), 0);
    // Weekday and zone take no part in the comparison; the same instant named in two zones is
    // equal.
    EXPECT_EQ(compare_packed_dates("5ThuGMT", "5ThuUTC"), 0);
}

// Numeric years follow the short forms of the text reader, 95 being 1995 and 5 being 2005. An
// empty zone means local time, hence 14:05:09 at +0200. Days and months out of range are refused
// rather than carried over as to_gmt_seconds does.
TEST_F(Dates, MakeDateReplacesTheFieldsGiven) {
    EXPECT_EQ(make_date(1995, 8, 21, 14, 5, 9, "-0700").value_or("-"), "809039109Mon-0700");
    EXPECT_EQ(make_date(95, 8, 21, 14, 5, 9, "GMT").value_or("-"), "809013909MonGMT");
    EXPECT_EQ(make_date(5, 8, 21, 14, 5, 9, "GMT").value_or("-"), "1124633109SunGMT");
    EXPECT_EQ(make_date(1995, 8, 21, 14, 5, 9, "").value_or("-"), "809006709Mon+0200");
    EXPECT_FALSE(make_date(2023, 2, 30, 0, 0, 0, "GMT"));
    EXPECT_FALSE(make_date(2023, 13, 1, 0, 0, 0, "GMT"));
    EXPECT_FALSE(make_date(2023, 1, 1, 24, 0, 0, "GMT"));
    EXPECT_FALSE(make_date(10000, 1, 1, 0, 0, 0, "GMT"));

    // Fields not given come from the current local time.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    // -1 leaves a field to the current time. The zone is empty because those fields are local; any
    // zone of another offset would shift the instant.
    const std::optional<std::string> now = make_date(-1, -1, -1, -1, -1, -1, "");
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    ASSERT_TRUE(now);
    EXPECT_GE(packed_date_seconds(*now), before);
    EXPECT_LE(packed_date_seconds(*now), after);
    const std::string today = format_time("Ymd");
    const std::optional<std::string> midnight = make_date(-1, -1, -1, 0, 0, 0, "");
    ASSERT_TRUE(midnight);
    const int64_t s = packed_date_seconds(*midnight);
    // Writes the instant back in local time: the date must be today's and the clock all zeros,
    // since the three time fields were given as 0 and not as -1.
    EXPECT_EQ(format_time("Ymdts", s), today + "000000");

    // The same work from typed text, where the month may be a name or a number. 12:05am is 00:05,
    // so its row is 14 hours below the one for 14:05: 809013900 - 50400 = 808963500.
    struct Case {
        const char* year;
        const char* month;
        const char* day;
        const char* time;
        const char* zone;
        const char* packed;
    } cases[] = {
        {"1995", "Aug", "21", "2:05:09pm", "-0700", "809039109Mon-0700"},
        {"95", "8", "21", "14:05", "GMT", "809013900MonGMT"},
        {"1995", "august", "21", "12:05am", "GMT", "808963500MonGMT"},
        {"1995", "8", "21", "12:05pm", "GMT", "809006700MonGMT"},
        {"00", "1", "1", "0:00:00", "GMT", "946684800SatGMT"},
        {"1995", "8", "32", "14:05", "GMT", nullptr},
        {"1995", "8", "0", "14:05", "GMT", nullptr},
        {"1995", "8", "21", "25:05", "GMT", nullptr},
        {"99999", "8", "21", "14:05", "GMT", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> got =
            make_date_from_text(c.year, c.month, c.day, c.time, c.zone);
        if (c.packed)
            EXPECT_EQ(got.value_or("(refused)"), c.packed) << c.time;
        else
            EXPECT_FALSE(got) << c.day << " " << c.time << " gave " << *got;
    }
}

TEST_F(Dates, FormatTimeBreaksDownTheInstantOnce) {
    // Moves the instant back by the summer offset, so that local output in this zone shows the
    // familiar 14:05:09.
    const int64_t local = aug21 - 2 * hour;  // 14:05:09 summer time in Europe
    EXPECT_EQ(format_time("YmdtsX", local), "19950821140509");
    EXPECT_EQ(format_time("ymdts", local), "950821140509");
    EXPECT_EQ(format_time("DWMNnY", local), "MonMonAug21211995");
    // Nothing after the hyphen is written: the "m" that follows it leaves no trace in the result.
    EXPECT_EQ(format_time("Y-m", local), "1995");
    // Small "y" is the count of years since 1900 and so has three digits from 2000 on. The hour is
    // 01 because midnight UTC is one o'clock in central Europe in winter.
    EXPECT_EQ(format_time("ymdts", 946684800), "100" "01" "01" "0100" "00");
    EXPECT_EQ(format_time("T", local), "2:05pm");
    EXPECT_EQ(format_time("T", local - 14 * hour), "12:05am");
    // The flag stays set for the rest of the body, so the checks of the 12-hour form have to come
    // before this line.
    ov_engine().engine_flags |= EF_MIL_TIME;
    EXPECT_EQ(format_time("T", local), "14:05");
    EXPECT_EQ(format_time("T", local - 14 * hour), "00:05");
    {
        LocalZoneAs tz(tz_us_east);
        EXPECT_EQ(format_time("Ymdts", aug21), "19950821100509");
    }
    // The current time.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const std::string now = format_time("Ymdts");
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    // If the second changed between the calls, the text matches the later reading instead of the
    // earlier one.
    EXPECT_TRUE(now == format_time("Ymdts", before) || now == format_time("Ymdts", after)) << now;
}

// Both writers use the reader's local zone. The packed date in GMT comes out as 16:05:09, since
// date_to_ctime does not show the zone stored in it; display_date does the opposite and keeps to
// the sender's.
TEST_F(Dates, Rfc822DateAndCtimeText) {
    EXPECT_EQ(rfc822_date(aug21), "Mon, 21 Aug 1995 16:05:09 +0200");
    EXPECT_EQ(rfc822_date(819551109), "Thu, 21 Dec 1995 14:05:09 +0100");
    EXPECT_EQ(date_to_ctime("809013909MonGMT"), "Mon Aug 21 16:05:09 1995\n");
    EXPECT_EQ(date_to_ctime("-31536000WedGMT"), "Wed Jan  1 01:00:00 1969\n");
    {
        LocalZoneAs tz(tz_us_east);
        EXPECT_EQ(rfc822_date(aug21), "Mon, 21 Aug 1995 10:05:09 -0400");
    }
    {
        LocalZoneAs tz("<+0545>-5:45");
        EXPECT_EQ(rfc822_date(aug21), "Mon, 21 Aug 1995 19:50:09 +0545");
    }
    {
        LocalZoneAs tz("UTC0");
        EXPECT_EQ(rfc822_date(aug21), "Mon, 21 Aug 1995 14:05:09 +0000");
    }
    // What the engine writes, it reads back.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const std::optional<std::string> back = parse_date(rfc822_date());
    ASSERT_TRUE(back);
    const int64_t s = packed_date_seconds(*back);
    EXPECT_GE(s, before);
    EXPECT_LE(s, before + 5);
    // Midnight UTC is written as 01:00:00 +0100 and read back to the same negative seconds. The
    // packed zone is now the local offset, not GMT.
    EXPECT_EQ(parse_date(rfc822_date(-31536000)).value_or("-"), "-31536000Wed+0100");
}

// The stored zone is added back to the UTC seconds: 809039109 - 25200 is 14:05:09 on the sender's
// clock. Hours and days below ten are padded with a blank in the joined text, which keeps its
// columns in line.
TEST_F(Dates, DisplayDateShowsTheSendersLocalTime) {
    std::optional<DisplayDate> d = display_date("809039109Mon-0700");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->year, "1995");
    EXPECT_EQ(d->month, "Aug");
    EXPECT_EQ(d->day, "21");
    EXPECT_EQ(d->weekday, "Mon");
    EXPECT_EQ(d->zone, "-0700");
    EXPECT_EQ(d->time, " 2:05pm");
    EXPECT_EQ(d->whole, "Aug 21,  2:05pm");
    // The whole zone text counts, blank and all.
    d = display_date("809006709MonMET DST");
    ASSERT_TRUE(d);
    // Cut at the blank, the zone would be MET alone, one hour instead of two, and the time shown
    // would be 1:05pm.
    EXPECT_EQ(d->whole, "Aug 21,  2:05pm");
    EXPECT_EQ(d->zone, "MET DST");
    d = display_date("946684800SatGMT");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->whole, "Jan  1, 12:00am");
    ov_engine().engine_flags |= EF_MIL_TIME;
    d = display_date("809039109Mon-0700");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->whole, "Aug 21, 14:05");
    d = display_date("946684800SatGMT");
    ASSERT_TRUE(d);
    // The 24-hour clock pads with a blank, not a zero, and midnight is hour 0.
    EXPECT_EQ(d->time, " 0:00");
    EXPECT_FALSE(display_date("nonsense"));
}

// parse_date shows nothing; date_refusal says why, with warning set only.
TEST_F(Dates, RefusedTextsAreReportedOnlyWithWarningSet) {
    GuiFake gui;
    EXPECT_FALSE(parse_date("yesterday"));
    // With the flag clear the answer is an empty text, the same as for a date that reads well, so
    // it cannot serve as a test of validity.
    EXPECT_EQ(date_refusal("yesterday").text(), "");
    ov_engine().engine_flags |= EF_WARNING;
    // The reasons have separate messages: one for a year out of range, one for an unknown month,
    // and a general one that serves both for text that is no date and for a bad day.
    const struct {
        const char* text;
        int id;
    } cases[] = {{"yesterday", 23748},
                 {"21 Aug 10000 14:05:09 GMT", 23749},
                 {"21 Xyz 1995 14:05:09 GMT", 23750},
                 {"32 Aug 1995 14:05:09 GMT", 23748}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(parse_date(c.text));
        // The blanks put in front must not show up in the message, which quotes the text without
        // them.
        const MailResult said = date_refusal(std::string("  ") + c.text);
        // A refusal is reported as a successful result that carries text, so ok() does not tell a
        // bad date from a good one.
        EXPECT_TRUE(said.ok());
        // The expected text comes from the same catalog entry, so rewording the message does not
        // break the test.
        EXPECT_EQ(said.text(), str_format(win_catlookup(c.id, __FILE__, __LINE__), c.text));
    }
    EXPECT_TRUE(parse_date("21 Aug 1995 14:05:09 GMT"));
    EXPECT_EQ(date_refusal("21 Aug 1995 14:05:09 GMT").text(), "");
    // Covers the whole body, including the calls made while the flag was set: the message is
    // handed back to the caller and not printed.
    EXPECT_EQ(gui.rec().printed, "");
}

// Hostile texts: long runs of every kind end in time and refuse or read.
TEST_F(Dates, LongTextsCostLinearTime) {
    // 1,048,576 bytes. Work that grew with the square of the length would take about 10^12 steps
    // and show itself as a test that hardly ends.
    const std::size_t n = 1 << 20;
    const std::string texts[] = {
        std::string(n, ' '),
        std::string(n, '9'),
        "21 " + std::string(n, 'A') + " 1995 14:05 GMT",
        "21 Aug 1995 14:05:09 GMT" + std::string(n, ' ') + "x",
        std::string(n, '-'),
        "Mon " + std::string(n, '0') + "21 Aug 1995 14:05:09 GMT",
        random_bytes(n, 7),
    };
    // Results are dropped on purpose; what counts here is that the call returns.
    for (const std::string& t : texts) (void)parse_date(t);
    // Index 3 is the good date followed by a long run of blanks and an "x". Adding or moving
    // entries in texts must keep this number in step.
    EXPECT_EQ(parse_date(texts[3]).value_or("-"), "809013909MonGMT");
    EXPECT_EQ(parse_date("21 Aug 1995 14:05:09 " + std::string(n, 'Q')).value_or("-"),
              "809013909MonQQQQQQQ");
}

// The table of tests/data/dates: each text must mean what the table says.
// Where the table says Python agrees, parsedate_to_datetime must give the
// same instant (or refuse it too); elsewhere Python must read the text the
// way the table's note says.
struct TableRow {
    std::string text, meaning, note;
};

// A file that cannot be opened gives an empty list and no error, so the caller has to check the
// number of rows.
std::vector<TableRow> read_table() {
    std::ifstream in(std::string(OV_TEST_DATA_DIR) + "/dates/rfc5322_dates.tsv");
    std::vector<TableRow> rows;
    for (std::string line; std::getline(in, line);) {
        // A "#" in the first column drops the line, so a date text that starts with "#" cannot be
        // listed. A row whose text is empty still begins with a tab and is kept.
        if (line.empty() || line[0] == '#') continue;
        const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
        rows.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return rows;
}

// The instant a row means in the current local zone, or nullopt when it is
// not a date.
std::optional<int64_t> meant(const TableRow& row) {
    if (row.meaning == "-") return std::nullopt;
    const int64_t n = std::stoll(row.meaning.substr(2));
    if (row.meaning[0] == 'U') return n;
    const std::time_t wall = static_cast<std::time_t>(n);
    std::tm tm{};
    // gmtime_r only unpacks the number into clock fields, and mktime then reads those as local
    // time. Wall time 809013909 is 14:05:09, which in central Europe is the instant 809006709.
    gmtime_r(&wall, &tm);
    // gmtime_r leaves this at 0, standard time, which would place a summer date an hour late; -1
    // lets mktime decide from the date.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

// One answer of python_instants.py.
struct PythonSays {
    char kind;  // 'A' an instant, 'N' a naive time read as local, 'R' refused
    std::optional<int64_t> seconds;
};

// An empty line counts as a refusal. Otherwise the number starts after the letter and one
// separating character.
PythonSays python_says(const std::string& line) {
    if (line.empty() || line[0] == 'R') return {'R', std::nullopt};
    return {line[0], std::stoll(line.substr(2))};
}

TEST_F(Dates, AgreesWithPythonsEmailPackage) {
    const std::string python = find_tool("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    const std::vector<TableRow> rows = read_table();
    // Stops the test if the table is missing or cut short, when the loops below would have little
    // or nothing to compare.
    ASSERT_GT(rows.size(), 190u);
    std::string input;
    // One text to a line, so that the answers can be matched to the rows by position.
    for (const TableRow& row : rows) input += row.text + "\n";
    int compared = 0;
    for (const char* tz : {tz_europe, tz_us_east, "UTC0"}) {
        // Set before the script starts and kept through the comparison, because parse_date and
        // meant must work under the same zone as each other.
        LocalZoneAs zone(tz);
        const ToolRun run =
            run_tool({python, std::string(OV_TEST_DATA_DIR) + "/dates/python_instants.py"}, input);
        ASSERT_EQ(run.status, 0);
        const std::vector<std::string> theirs = lines_of(run.output);
        // Must be an ASSERT: theirs is indexed by the row number below, and a shorter list would
        // be read past its end.
        ASSERT_EQ(theirs.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TableRow& row = rows[i];
            const std::optional<std::string> packed = parse_date(row.text);
            const std::optional<int64_t> ours =
                packed ? std::optional<int64_t>(packed_date_seconds(*packed)) : std::nullopt;
            // Checked for each row whatever its note says; the notes bear on Python's answer
            // alone.
            EXPECT_EQ(ours, meant(row)) << tz << ": " << row.text;
            const PythonSays py = python_says(theirs[i]);
            if (row.note == "same") {
                EXPECT_EQ(ours, py.seconds) << tz << ": " << row.text;
                ++compared;
            } else if (row.note == "python-naive-zone" || row.note == "python-naive-minus0") {
                EXPECT_EQ(py.kind, 'N') << row.note << ": " << row.text;
            } else if (row.note == "python-year") {
                EXPECT_EQ(py.kind, 'A') << row.text;
                // Python does read an instant from these texts, but not the one given by
                // parse_date.
                EXPECT_NE(py.seconds, ours) << row.text;
            } else if (row.note == "python-refuses") {
                EXPECT_EQ(py.kind, 'R') << row.text;
            } else {
                // Also catches a misspelt note, which would otherwise end up in this last branch
                // unnoticed.
                EXPECT_EQ(row.note, "python-accepts") << row.text;
                EXPECT_NE(py.kind, 'R') << row.text;
            }
        }
    }
    // The count runs over three zones, so it demands more than 100 rows marked "same". Without it
    // the test could pass on a table that hardly compares the two readers.
    EXPECT_GT(compared, 3 * 100);
}

}  // namespace

// A record's packed date holds what it was given, however long, through
// copies, moves and assignments from itself; a moved-from one is empty.
TEST(PackedText, HoldsAnyTextThroughCopiesAndMoves) {
    // 13 characters and 40 more make 53. The list below also has texts of 22 and 23 bytes, so a
    // change in the way text is stored between those two lengths would be met from both sides.
    const std::string long_zone = "1420071012Thu" + std::string(40, 'Z');
    for (const std::string& text : {std::string(), std::string("1420071012ThuUTC"),
                                    std::string("-62135596800Mon+0000"), std::string(22, '9'),
                                    std::string(23, '9'), long_zone}) {
        SCOPED_TRACE(text);
        PackedText p(text);
        EXPECT_EQ(p, text);
        EXPECT_EQ(p.size(), text.size());
        EXPECT_EQ(p.empty(), text.empty());
        EXPECT_STREQ(p.c_str(), text.c_str());
        const std::string as_string = p;
        EXPECT_EQ(as_string, text);
        EXPECT_EQ("<" + p + ">", "<" + text + ">");

        PackedText copy = p;
        EXPECT_EQ(copy, p);
        // From its own text, then to a text of the other kind and back.
        copy = copy.view();
        EXPECT_EQ(copy, text);
        copy = long_zone;
        EXPECT_EQ(copy, long_zone);
        // The source is a view into the object's own text, so the assignment must not release or
        // overwrite those bytes before it has taken the 16 it needs.
        copy = copy.view().substr(0, 16);
        EXPECT_EQ(copy, "1420071012ThuZZZ");
        copy = p;
        EXPECT_EQ(copy, text);

        PackedText moved = std::move(copy);
        EXPECT_EQ(moved, text);
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move)
        EXPECT_STREQ(copy.c_str(), "");
        // Assigns to an object that was itself moved from, which has to remain usable.
        copy = std::move(moved);
        EXPECT_EQ(copy, text);
        EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
        copy.clear();
        EXPECT_TRUE(copy.empty());
        // Asks merely that both argument types give the same number. Some of these texts, such as
        // the runs of 9, are no packed dates at all.
        EXPECT_EQ(packed_date_seconds(p), packed_date_seconds(text));
    }
}
