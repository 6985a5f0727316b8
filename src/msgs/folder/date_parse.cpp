// Reading date texts: the layouts mailers, separator lines and ctime write,
// tried in order until one reads.
#include <iterator>
#include <string>
#include <string_view>

#include "general/catalog.h"
#include "msgs/folder/date_internal.h"
#include "msgs/folder/date_scan.h"
#include "msgs/folder/dates.h"
#include "shell/engine_state.h"

namespace {

// A layout and the fields its stored values fill, one letter each: d day,
// m month name, n month number, y year, H hour, M minute, S second, z zone,
// w the word after the zone ("DST"), s and g the sign and digits of a
// numeric zone, p the letter of "am" or "pm".  It reads when it stores at
// least min_count values and, with max_count set, no more than that.
struct Layout {
    std::string_view format;
    std::string_view fields;
    int min_count;
    int max_count = 0;
    bool day_nonzero = false;
    bool year_positive = false;
    bool year_not_hour = false;
};

// The seconds and zone after the minutes of the hyphenated layouts are
// honoured, where those layouts used to drop them; a date with the weekday
// joined to the comma but no seconds goes on to the layout without seconds,
// which reads its zone.  The word the last layout takes for a zone is read
// up to 7 bytes, as every zone is.  A 12-hour clock comes first: its "AM"
// or "PM" would read as the zone of the layouts after it (x is the "M" and
// the blank after it, which a zone such as "America/..." lacks).
constexpr Layout layouts[] = {
    {"%d %s %d %d:%d:%d %1[AaPp]%1[Mm]%1[ \t]%7s", "dmyHMSpxxz", 9, 0, true},
    {"%*s %d %s %d %d:%d:%d %1[AaPp]%1[Mm]%1[ \t]%7s", "dmyHMSpxxz", 9, 0, true},
    {"%d %s %d %d:%d %1[AaPp]%1[Mm]%1[ \t]%7s", "dmyHMpxxz", 8, 0, true},
    {"%*s %d %s %d %d:%d %1[AaPp]%1[Mm]%1[ \t]%7s", "dmyHMpxxz", 8, 0, true},
    {"%d %s %d %d%*1[.:]%d%*1[.:]%d %7s %3s", "dmyHMSzw", 6, 0, true},
    {"%d %s %d %d:%d %7s %3s", "dmyHMzw", 5, 0, true},
    {"%*s %d %s %d %d:%d:%d %7s %3s", "dmyHMSzw", 6, 0, true},
    {"%*s %d %s %d %d:%d %7s %3s", "dmyHMzw", 5, 0, true},
    {"%*c%*c%*c,%d %s %d %d:%d:%d %7s %3s", "dmyHMSzw", 6, 0, true},
    {"%*c%*c%*c,%d %s %d %d:%d %7s %3s", "dmyHMzw", 5, 0, true},
    {"%*s %s %d %d:%d:%d %7s %d", "mdHMSzy", 7, 7},
    {"%*s %s %d %d:%d:%d %d", "mdHMSy", 6, 6, false, true},
    {"%*s %s %d %d:%d:%d %7s %3s %d", "mdHMSzwy", 8, 8},
    {"%d %s %d %2d%2d%1[-+]%6[0123456789]", "dmyHMsg", 7, 7},
    {"%d %s %d %2d%2d-%7s", "dmyHMz", 6, 6},
    {"%d %s %d %2d%2d %7s", "dmyHMz", 5, 0, true},
    {"%d %s %d, %d:%d:%d %1[-+]%6[0123456789]", "dmyHMSsg", 6, 0, true},
    {"%d %s %d %d:%d:%d %cm %7s", "dmyHMSpz", 7},
    {"%*s %s %d %d %d:%d:%d %7s", "mdyHMSz", 6, 0, false, false, true},
    {"%*s %s %d %d %d:%d %7s", "mdyHMz", 5, 0, false, false, true},
    {"%*s %s %d %d:%d:%d %7s %d", "mdHMSzy", 6},
    {"%*s %s %d %d:%d %7s %d", "mdHMzy", 5},
    {"%d-%[^-]-%d %d:%d:%d %7s %3s", "dmyHMSzw", 6},
    {"%d-%[^-]-%d %d:%d %7s %3s", "dmyHMzw", 5},
    {"%*s %d-%[^-]-%d %d:%d:%d %7s %3s", "dmyHMSzw", 6},
    {"%*s %d-%[^-]-%d %d:%d %7s %3s", "dmyHMzw", 5},
    {"%d-%d-%d %d:%d", "yndHM", 5, 5},
    {"%s %d %d:%d:%d %d %7s", "mdHMSyz", 6},
    {"%*s %d %s %7[^1-9] %d %d:%d", "dmzyHM", 6, 6},
};

// The values one layout read, by field.
struct Reading {
    int64_t day = 0, year = 0, month_number = 0, hour = -1, min = -1, sec = 0;
    bool has_year = false;  // a layout that stopped early may have no year
    std::string_view month, zone, word, zone_sign, zone_digits;
    char am_pm = 0;
};

bool accepted(const Layout& layout, int count, const Reading& r) {
    if (count < layout.min_count || (layout.max_count && count > layout.max_count)) return false;
    if (layout.day_nonzero && r.day == 0) return false;
    if (layout.year_positive && r.year < 1) return false;
    if (layout.year_not_hour && r.year == r.hour) return false;
    return true;
}

Reading read_fields(const Layout& layout, const ScanResult& scan) {
    Reading r;
    const std::string_view fields = layout.fields;
    for (std::size_t i = 0; i < static_cast<std::size_t>(scan.count) && i < fields.size(); ++i) {
        const ScanValue& v = scan.values[i];
        switch (fields[i]) {
            case 'd':
                r.day = v.number;
                break;
            case 'm':
                r.month = v.text;
                break;
            case 'n':
                r.month_number = v.number;
                break;
            case 'y':
                r.year = v.number;
                r.has_year = true;
                break;
            case 'H':
                r.hour = v.number;
                break;
            case 'M':
                r.min = v.number;
                break;
            case 'S':
                r.sec = v.number;
                break;
            case 'z':
                r.zone = v.text;
                break;
            case 'w':
                r.word = v.text;
                break;
            case 's':
                r.zone_sign = v.text;
                break;
            case 'g':
                r.zone_digits = v.text;
                break;
            case 'p':
                r.am_pm = v.text[0];
                break;
        }
    }
    return r;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool is_dst(std::string_view word) {
    return word.size() == 3 && (word[0] | 0x20) == 'd' && (word[1] | 0x20) == 's' &&
           (word[2] | 0x20) == 't';
}

// A field of a 12-hour clock: 12 am is midnight, 12 pm noon.
int64_t twelve_hour(int64_t hour, char am_pm) {
    const bool pm = am_pm == 'p' || am_pm == 'P';
    const bool am = am_pm == 'a' || am_pm == 'A';
    if (hour == 12 && (am || pm)) return pm ? 12 : 0;
    return pm ? hour + 12 : hour;
}

// A value that fits the field, or a value every field check refuses.
int clamp_field(int64_t v) {
    return v < -1 || v > 100000 ? -1 : static_cast<int>(v);
}

bool warning() {
    return ov_engine().engine_flags & EF_WARNING;
}

bool letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `text` follows `shape`: 'a' a letter, '9' a digit,
// '_' a blank or a digit, '+' a sign, any other byte itself; then nothing
// but blanks and line ends.
bool follows(std::string_view text, std::string_view shape) {
    if (text.size() < shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        const bool ok = shape[i] == 'a'   ? letter(c)
                        : shape[i] == '9' ? digit(c)
                        : shape[i] == '_' ? (c == ' ' || digit(c))
                        : shape[i] == '+' ? (c == '+' || c == '-')
                                          : c == shape[i];
        if (!ok) return false;
    }
    for (size_t i = shape.size(); i < text.size(); ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') return false;
    return true;
}

// The layout that reads the two dates nearly every folder holds, the
// separator's ("Thu Jan  1 00:10:12 2015") and RFC 5322's ("Wed, 31 Dec
// 2014 14:13:19 -0800"), which every layout before it refuses: the search
// begins there.  The layout's index, or 0.
size_t first_layout(std::string_view text) {
    constexpr size_t separator_layout = 11;  // "%*s %s %d %d:%d:%d %d"
    constexpr size_t rfc_layout = 6;         // "%*s %d %s %d %d:%d:%d %7s %3s"
    if (follows(text, "aaa aaa _9 99:99:99 9999")) return separator_layout;
    if (follows(text, "aaa, _9 aaa 9999 99:99:99 +9999") ||
        follows(text, "aaa, 9 aaa 9999 99:99:99 +9999"))
        return rfc_layout;
    return 0;
}

// The first layout of [from, to) that reads `text`; null when none does.
const Layout* read_layout(std::string_view text, size_t from, size_t to, Reading& r) {
    for (size_t i = from; i < to; ++i) {
        const ScanResult scan = date_scan(text, layouts[i].format);
        r = read_fields(layouts[i], scan);
        if (accepted(layouts[i], scan.count, r)) return &layouts[i];
    }
    return nullptr;
}

// A date text's packed date, or the catalogue text that says why it is
// refused.
struct Parsed {
    std::optional<std::string> date;
    const char* refused = nullptr;  // its format: the text is its argument
};

Parsed parse_date_from(std::string_view text, bool shortcut) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    Reading r;
    const Layout* chosen = nullptr;
    if (const size_t first = shortcut ? first_layout(text) : 0; first > 0)
        chosen = read_layout(text, first, first + 1, r);
    if (!chosen) chosen = read_layout(text, 0, std::size(layouts), r);
    if (!chosen) {
        return {std::nullopt, CATMSG(23748)};
    }
    const int year = r.has_year ? full_year(r.year) : -1;
    if (year < 0) {
        return {std::nullopt, CATMSG(23749)};
    }
    int64_t month = r.month_number;
    if (!r.month.empty()) month = month_index(r.month);
    if (month < 1 || month > 12) {
        return {std::nullopt, CATMSG(23750)};
    }
    DateFields fields;
    fields.year = year - 1900;
    fields.month = static_cast<int>(month - 1);
    fields.day = clamp_field(r.day);
    fields.hour = clamp_field(twelve_hour(r.hour, r.am_pm));
    fields.min = clamp_field(r.min);
    fields.sec = clamp_field(r.sec);
    if (!fields_valid(fields)) {
        return {std::nullopt, CATMSG(23748)};
    }
    std::string zone;
    if (!r.zone_sign.empty()) {
        zone.append(r.zone_sign).append(r.zone_digits);
    } else {
        zone = trim(r.zone);
        if (!zone.empty() && is_dst(r.word)) zone.append(" ").append(r.word);
    }
    return {pack_fields(fields, zone), nullptr};
}

}  // namespace

std::optional<std::string> parse_date(std::string_view text) { return parse_date_from(text, true).date; }

MailResult date_refusal(std::string_view text) {
    MailResult said;
    if (!warning()) return said;
    const Parsed parsed = parse_date_from(text, true);
    if (parsed.date) return said;
    // The text as parse_date read it, from its first non-blank.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return std::move(said.note(parsed.refused, std::string(text).c_str()));
}

std::optional<std::string> parse_date_every_layout(std::string_view text) {
    return parse_date_from(text, false).date;
}

std::optional<std::string> make_date_from_text(std::string_view year, std::string_view month,
                                               std::string_view day, std::string_view time,
                                               std::string_view zone) {
    int hour = -1, minute = -1, second = -1;
    ScanResult t = date_scan(time, "%d:%d:%d%cm");
    int label = 3;
    if (t.count < 3) {
        t = date_scan(time, "%d:%d%cm");
        label = 2;
    }
    if (t.count >= label) {
        const char am_pm = t.count > label ? t.values[label].text[0] : '\0';
        hour = clamp_field(twelve_hour(t.values[0].number, am_pm));
        minute = clamp_field(t.values[1].number);
        second = label == 3 ? clamp_field(t.values[2].number) : 0;
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
            return std::nullopt;
    }
    int day_value = -1;
    if (const ScanResult d = date_scan(day, "%d"); d.count == 1) {
        day_value = clamp_field(d.values[0].number);
        if (day_value < 1) return std::nullopt;
    }
    int month_value = -1;
    if (!trim(month).empty()) {
        const ScanResult m = date_scan(month, "%d");
        const int64_t n = m.count == 1 ? m.values[0].number : 0;
        if (n >= 1 && n <= 12)
            month_value = static_cast<int>(n);
        else if (n == 0)
            month_value = month_index(trim(month));
    }
    int year_value = -1;
    if (const ScanResult y = date_scan(year, "%d"); y.count == 1 && y.values[0].number >= 0) {
        year_value = full_year(y.values[0].number);
        if (year_value < 0) return std::nullopt;
    }
    return make_date(year_value, month_value, day_value, hour, minute, second, zone);
}
