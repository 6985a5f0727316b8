/*
 * Walks a layout and a text side by side and stores the values that the conversions read. Blanks
 * and plain bytes of the layout only move the text position, while a conversion finds the end of
 * its run, makes a value and, unless starred, appends it to the result. The first mismatch leaves
 * the loop with the values stored so far, so callers judge a scan by its count. Stored texts are
 * views, so the scanned text must outlive the result.
 */
#include "msgs/folder/date_scan.h"

#include <cassert>

namespace {

bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Far beyond every date field, and small enough that arithmetic on it stays
// inside 64 bits.
constexpr int64_t number_bound = 1'000'000'000'000'000;

// Whether `c` belongs to the set text between "[" and "]" (both excluded).
bool in_set(std::string_view set, char c) {
    bool invert = false;
    if (!set.empty() && set[0] == '^') {
        invert = true;
        set.remove_prefix(1);
    }
    bool found = false;
    for (std::size_t i = 0; i < set.size() && !found; ++i) {
        // A "-" makes a range only with a byte on both sides; in "-+" it stands for itself. The
        // compare is unsigned so that bytes above 127 sort after ASCII.
        if (i + 2 < set.size() && set[i + 1] == '-') {
            found = static_cast<unsigned char>(c) >= static_cast<unsigned char>(set[i]) &&
                    static_cast<unsigned char>(c) <= static_cast<unsigned char>(set[i + 2]);
            i += 2;
        } else {
            found = set[i] == c;
        }
    }
    return found != invert;
}

}  // namespace

ScanResult date_scan(std::string_view text, std::string_view layout) {
    ScanResult result;  // values stay unset until stored: this runs for every layout tried
    std::size_t at = 0;
    std::size_t f = 0;
    auto skip_space = [&] {
        while (at < text.size() && is_space(text[at])) ++at;
    };
    while (f < layout.size()) {
        const char lc = layout[f];
        if (is_space(lc)) {
            skip_space();
            ++f;
            continue;
        }
        if (lc != '%') {
            if (at >= text.size() || text[at] != lc) break;
            ++at;
            ++f;
            continue;
        }
        ++f;
        bool store = true;
        if (f < layout.size() && layout[f] == '*') {
            store = false;
            ++f;
        }
        std::size_t width = 0;
        while (f < layout.size() && is_digit(layout[f])) width = width * 10 + (layout[f++] - '0');
        assert(f < layout.size());
        const char conv = layout[f++];
        ScanValue value{0, {}};
        const std::size_t limit = width ? width : text.size();
        if (conv == 'd') {
            skip_space();
            std::size_t end = at;
            // Taken after the blanks are skipped, so they use up none of the width. With "%2d%2d"
            // the text "1413" gives 14, then 13.
            const std::size_t stop = text.size() - at < limit ? text.size() : at + limit;
            bool negative = false;
            if (end < stop && (text[end] == '-' || text[end] == '+')) negative = text[end++] == '-';
            const std::size_t digits = end;
            int64_t n = 0;
            while (end < stop && is_digit(text[end])) {
                // Stops growing at the bound: the last step before it starts below 10^15 and so
                // stays below 10^16, well inside int64_t. Further digits are still consumed.
                n = n >= number_bound ? number_bound : n * 10 + (text[end] - '0');
                ++end;
            }
            if (end == digits) break;
            value.number = negative ? -n : n;
            at = end;
        } else if (conv == 's' || conv == 'c' || conv == '[') {
            std::string_view set;
            if (conv == '[') {
                const std::size_t open = f;
                if (f < layout.size() && layout[f] == '^') ++f;
                if (f < layout.size() && layout[f] == ']') ++f;
                while (f < layout.size() && layout[f] != ']') ++f;
                assert(f < layout.size());
                set = layout.substr(open, f - open);
                ++f;
            }
            if (conv == 's') skip_space();
            std::size_t end = at;
            const std::size_t stop = text.size() - at < limit ? text.size() : at + limit;
            if (conv == 'c') {
                const std::size_t want = width ? width : 1;
                // Unlike %d and %s, this takes blanks as they come and needs its whole width; a
                // shorter rest is a mismatch.
                if (text.size() - at < want) break;
                end = at + want;
            } else {
                while (end < stop && (conv == 's' ? !is_space(text[end]) : in_set(set, text[end])))
                    ++end;
                if (end == at) break;
            }
            value.text = text.substr(at, end - at);
            at = end;
        } else {
            assert(!"unknown conversion in a date layout");
            break;
        }
        if (store) {
            // The longest parser layouts store ten values, which fills the array, so a longer one
            // needs scan_max_values raised first.
            assert(result.count < static_cast<int>(scan_max_values));
            result.values[result.count++] = value;
        }
    }
    return result;
}
