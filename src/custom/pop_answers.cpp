/*
 * Turns single answer texts of a POP3 or O-POP server into values. pop_leading_number does the
 * digit reading for the STAT, LIST and UIDL parsers, which then check the blank and the range
 * themselves. The two listing collectors hold each line against the count given to their
 * constructor before storing it.
 */
#include "custom/pop_answers.h"

#include "shell/display_sink.h"

namespace {

// A byte from 0x80 up fails too: where char is signed it is negative and falls below 0x21.
bool valid_uid(std::string_view uid) {
    if (uid.empty() || uid.size() > 70) return false;
    for (char ch : uid)
        if (ch < 0x21 || ch > 0x7e) return false;
    return true;
}

}  // namespace

std::optional<int64_t> pop_leading_number(std::string_view& s) {
    std::size_t i = 0;
    int64_t v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // Tested before multiplying, so v * 10 plus any digit stays within int64_t. Returning here
        // leaves `s` untouched, since the prefix is removed after the loop.
        if (v > (INT64_MAX - 9) / 10) return std::nullopt;
        v = v * 10 + (s[i] - '0');
        ++i;
    }
    if (i == 0) return std::nullopt;
    s.remove_prefix(i);
    return v;
}

PopStatAnswer pop_parse_stat(std::string_view text) {
    PopStatAnswer a;
    auto count = pop_leading_number(text);
    if (!count || text.empty() || text[0] != ' ') return a;
    // Decided before the size is read: "16777217 x" is past_bound, not malformed.
    if (*count > pop_count_max) {
        a.result = PopAnswer::past_bound;
        a.claimed = *count;
        return a;
    }
    text.remove_prefix(1);
    auto size = pop_leading_number(text);
    if (!size) return a;
    a.result = PopAnswer::ok;
    a.stat = PopStat{static_cast<int>(*count), *size};
    return a;
}

std::optional<PopListEntry> pop_parse_list_entry(std::string_view s) {
    auto n = pop_leading_number(s);
    if (!n || *n < 1 || *n > INT32_MAX || s.empty() || s[0] != ' ') return std::nullopt;
    s.remove_prefix(1);
    auto size = pop_leading_number(s);
    if (!size || (!s.empty() && s[0] != ' ')) return std::nullopt;
    return PopListEntry{static_cast<int>(*n), *size};
}

bool PopListLines::line(std::string_view text) {
    auto e = pop_parse_list_entry(text);
    // With counted_ 3 a fourth entry is refused even if numbered 2. Repeated numbers are not
    // refused.
    if (!e || e->number > counted_ || entries.size() >= static_cast<std::size_t>(counted_))
        return false;
    entries.push_back(*e);
    return true;
}

bool PopUidlLines::line(std::string_view text) {
    auto n = pop_leading_number(text);
    if (!n || *n < 1 || *n > counted_ || text.size() < 2 || text[0] != ' ') return false;
    text.remove_prefix(1);
    if (!valid_uid(text) || uids.size() >= static_cast<std::size_t>(counted_)) return false;
    uids.push_back(PopUid{static_cast<int>(*n), std::string(text)});
    return true;
}

OwhoAnswer::Step OwhoAnswer::line(std::string_view text, bool end) {
    // A lone "." does not finish OWHO; reading goes on to the status line.
    if (end) return Step::more;
    if (text.starts_with("+OK")) {
        text.remove_prefix(3);
        if (text.starts_with(' ')) text.remove_prefix(1);
        text_.assign(text);
        return Step::name;
    }
    if (text.starts_with("-ERR")) {
        text_.assign(text);
        return Step::refused;
    }
    return Step::more;
}

bool opop_plain_realname(std::string_view name) {
    return display_render(name) == name;
}

bool opop_prefs_answer(std::string_view text) {
    return text.starts_with("Pref");
}

bool pop_answer_lines(std::string_view text, const std::function<bool(std::string_view)>& each) {
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        // Without an LF, substr(0, npos) is the whole rest. "a\nb" gives two lines, "a\n" one, and
        // empty text none.
        if (!each(text.substr(0, lf))) return false;
        text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
    }
    return true;
}
