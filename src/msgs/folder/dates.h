#pragma once
// Dates and time zones.
//
// Every date a message carries ("Date:" headers of every mailer, "From "
// separator lines, ctime text) is turned into one compact form, the packed
// date: the decimal seconds since 1970-01-01 00:00 UTC, the three-letter
// weekday of the date in the sender's zone, and the zone as the sender wrote
// it, written with "%ld%.3s%s" (for example "809039109Mon-0700").  Index
// files store this text, so its layout never changes; the seconds are 64-bit
// and may be negative for dates before 1970.
//
// Local time is the C library's, set up by the environment variable TZ: a
// date without a zone is read in the local zone in effect at that date.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "msgs/mime/mail_result.h"

// A packed date text as a message record keeps it: a text of up to 22
// bytes (every date pack_date makes) is held in the record itself, with no
// allocation of its own; a longer one in a string behind it.  It reads as a
// std::string_view and converts to a std::string, so that it takes the
// place of one.
class PackedText {
public:
    PackedText() = default;
    PackedText(std::string_view text) { assign(text); }    // NOLINT(google-explicit-constructor)
    PackedText(const std::string& text) { assign(text); }  // NOLINT(google-explicit-constructor)
    PackedText(const char* text) { assign(text); }         // NOLINT(google-explicit-constructor)
    PackedText(const PackedText& other) { assign(other.view()); }
    // A text moved away leaves an empty one.
    PackedText(PackedText&& other) noexcept { take(other); }
    PackedText& operator=(const PackedText& other) { return assign(other.view()); }
    PackedText& operator=(PackedText&& other) noexcept {
        if (this != &other) take(other);
        return *this;
    }
    PackedText& operator=(std::string_view text) { return assign(text); }
    PackedText& operator=(const std::string& text) { return assign(text); }
    PackedText& operator=(const char* text) { return assign(text); }
    ~PackedText() = default;

    PackedText& assign(std::string_view text);
    void clear() { (void)assign(std::string_view()); }

    [[nodiscard]] std::string_view view() const {
        return long_ ? std::string_view(*long_) : std::string_view(small_, size_);
    }
    operator std::string_view() const { return view(); }          // NOLINT(google-explicit-constructor)
    operator std::string() const { return std::string(view()); }  // NOLINT(google-explicit-constructor)
    // The text, ended by a NUL.
    [[nodiscard]] const char* c_str() const { return long_ ? long_->c_str() : small_; }
    [[nodiscard]] size_t size() const { return view().size(); }
    [[nodiscard]] bool empty() const { return view().empty(); }

    friend bool operator==(const PackedText& a, const PackedText& b) { return a.view() == b.view(); }
    friend bool operator==(const PackedText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const PackedText& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const PackedText& a, const char* b) { return a.view() == b; }

private:
    static constexpr size_t small_max = 22;
    void take(PackedText& other) noexcept {
        long_ = std::move(other.long_);
        std::memcpy(small_, other.small_, sizeof small_);
        size_ = other.size_;
        other.small_[0] = '\0';
        other.size_ = 0;
    }
    std::unique_ptr<std::string> long_;  // null: the text is small_
    char small_[small_max + 1] = {};
    unsigned char size_ = 0;
};

[[nodiscard]] std::string operator+(const std::string& a, const PackedText& b);
[[nodiscard]] std::string operator+(std::string&& a, const PackedText& b);
[[nodiscard]] std::string operator+(const char* a, const PackedText& b);
[[nodiscard]] std::string operator+(const PackedText& a, std::string_view b);
std::ostream& operator<<(std::ostream& out, const PackedText& text);

// The pieces of a packed date.
struct PackedDate {
    int64_t seconds = 0;  // since 1970-01-01 00:00 UTC
    std::string weekday;  // three letters, "Sun" to "Sat"
    std::string zone;     // as the sender wrote it, or the local zone
};

// The packed date of a date text, or nullopt when the text is not understood.
// Leading blanks and tabs are skipped; the layouts read are those of mail
// headers (RFC 5322 and its obsolete forms, with or without weekday, seconds
// or zone, zone comments and summer-time words such as "MET DST"), ctime text
// and the dates of separator lines.  Two-digit years 00 to 49 are 2000 to
// 2049, 50 to 99 and three-digit years count from 1900; years must not pass
// 9999.  Days, hours, minutes and seconds outside their ranges refuse the
// text (a leap second 60 is the next minute's first).  A month is known by
// its first letters, in any case.  An unknown zone counts as UTC.  Nothing
// is shown; date_refusal says why a text is refused.
[[nodiscard]] std::optional<std::string> parse_date(std::string_view text);

// With the variable `warning` set (engine_flags EF_WARNING), the line that
// says why parse_date refuses `text` (not a date, a year out of range, no
// such month); otherwise, and for a text it reads, nothing.  A success
// either way, for the reader of a folder or a digest to show.
[[nodiscard]] MailResult date_refusal(std::string_view text);

// The packed date text of the pieces ("%ld%.3s%s").
[[nodiscard]] std::string pack_date(const PackedDate& date);

// The pieces of a packed date text, read as "%ld%3c" and the rest of the text
// as the zone; nullopt when it does not begin with a number and three
// characters.
[[nodiscard]] std::optional<PackedDate> read_packed_date(std::string_view packed);

// The seconds at the start of a packed date (0 when it does not begin with a
// number).  Dates compare by these numbers.
[[nodiscard]] int64_t packed_date_seconds(std::string_view packed);

// Orders two packed dates by their seconds: negative, 0 or positive.
[[nodiscard]] int compare_packed_dates(std::string_view a, std::string_view b);

// Seconds east of UTC of a zone text: a numeric zone "+hhmm", "-hhmm" or
// "+hh:mm", or a name of the zone table (any ASCII case; "MET DST" and the
// like included; military letters A to Z).  0 for an empty or unknown zone.
[[nodiscard]] int64_t zone_offset(std::string_view zone);

// A broken-down time as the date texts give it.
struct DateFields {
    int sec = 0;
    int min = 0;
    int hour = 0;
    int day = 1;    // 1-31
    int month = 0;  // 0-11
    int year = 70;  // years since 1900
};

// The seconds since 1970 UTC of the time `fields` in the zone `zone`:
// the fields counted as UTC, less sign × zone_offset(zone).  The fields are
// counted as they stand (a day past the month's end runs into the next).
[[nodiscard]] int64_t to_gmt_seconds(const DateFields& fields, std::string_view zone, int sign);

// The local zone at the instant `at` and that instant as local time.  The
// name is the C library's zone name when zone_offset gives it the local
// offset (so a name the table does not know stands only for a zone at UTC),
// else the numeric form "%c%02ld%02ld" ('-' for 0 and west of UTC).
struct LocalZone {
    std::string name;
    DateFields local;
    int weekday = 0;     // 0 Sunday to 6
    int64_t offset = 0;  // seconds east of UTC
};
[[nodiscard]] LocalZone local_zone_name(int64_t at);

// The weekday, 0 (Sunday) to 6, of a day given as years since 1900, month
// 1-12 and day of the month (proleptic Gregorian calendar).
[[nodiscard]] int day_of_week(int year, int month, int day);

// The days of month 1-12 of a year in full (February has 29 in Gregorian
// leap years).
[[nodiscard]] int days_in_month(int year, int month);

// The month 1-12 that a name begins with ("Jan", "july", "SEPT" ...), or -1.
[[nodiscard]] int month_index(std::string_view name);

// A packed date built from the current local time with fields replaced: each
// of second, minute and hour that is 0 or more, day and month that are 1 or
// more and year that is 1 or more replaces the current one.  A year is read
// as in date texts (5 is 2005, 95 is 1995, 105 is 2005, 1995 is 1995).  An
// empty zone is the local zone; with every field -1 and no zone the result
// is the current time.  nullopt when a field is out of its range (the day
// beyond its month's end included).
[[nodiscard]] std::optional<std::string> make_date(int year, int month, int day, int hour,
                                                   int minute, int second, std::string_view zone);

// The same from texts: a time "h:m[:s]" optionally followed by "am" or "pm",
// a numeric day, a month as number or name, a numeric year; empty or
// unreadable texts keep the current value.
[[nodiscard]] std::optional<std::string> make_date_from_text(std::string_view year,
                                                             std::string_view month,
                                                             std::string_view day,
                                                             std::string_view time,
                                                             std::string_view zone);

// The local time `at` (the current time when nullopt) formatted by letters,
// one field each: 'D' and 'W' weekday name, 'M' month name, 'N' day "%d",
// 'T' the time of day (24-hour with `mil_time` set, else 12-hour with a
// label), 'Y' the year in full, 'd' and 'n' the day "%02d", 'm' the month
// "%02d", 's' the seconds "%02d", 't' hour and minute "%02d%02d", 'y' years
// since 1900.  The first other character ends the text.
[[nodiscard]] std::string format_time(std::string_view letters,
                                      std::optional<int64_t> at = std::nullopt);

// The local time `at` (the current time when nullopt) as an RFC 5322 date
// with a numeric zone, "Mon, 21 Aug 1995 14:05:09 -0700".
[[nodiscard]] std::string rfc822_date(std::optional<int64_t> at = std::nullopt);

// The ctime text ("Mon Aug 21 14:05:09 1995\n") of the seconds of a packed
// date in local time.
[[nodiscard]] std::string date_to_ctime(std::string_view packed);

// The pieces a summary line shows of a packed date, in the sender's local
// time (the stored zone applied to the seconds).
struct DisplayDate {
    std::string year;     // in full
    std::string month;    // "Jan" ...
    std::string day;      // "%d"
    std::string weekday;  // as stored
    std::string time;     // "%2d:%02d" with mil_time, else 12-hour with label
    std::string zone;     // as stored
    std::string whole;    // "%s %2.d, " of month and day, then the time
};
[[nodiscard]] std::optional<DisplayDate> display_date(std::string_view packed);
