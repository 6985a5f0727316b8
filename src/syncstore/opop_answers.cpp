/*
 * Turns the text of O-POP answers into counts, digests and sets, and turns sets back into range
 * text. The line readers carry their line count from call to call, so one object serves one
 * answer. Those that fill a caller's vector append as they go, and entries read before a failure
 * stay in it. Digests pass through opop_parse_digest and numbers through parse_number, which
 * accepts text after the digits.
 */
#include "syncstore/opop_answers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <utility>

namespace {

template <typename T>
bool parse_number(std::string_view text, T& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // from_chars stops at the first character that cannot belong to the number, so "12 messages"
    // gives 12. A value that T cannot hold is a failure and leaves out unchanged.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p != text.data();
}

}  // namespace

OpopCount opop_parse_maildrop(std::string_view text, int counted) {
    constexpr std::string_view lead = "Maildrop has ";
    OpopCount a;
    if (!text.starts_with(lead) || !parse_number(text.substr(lead.size()), a.count) || a.count < 0)
        return OpopCount{};
    // With counted at 10, "Maildrop has 12 messages" gives past_bound but keeps the 12, so that
    // the caller can name it.
    a.result = a.count > counted ? PopAnswer::past_bound : PopAnswer::ok;
    return a;
}

std::optional<msg_digest> opop_parse_digest(std::string_view text) {
    int digits = 0;
    for (char ch : text) {
        if (ch == ' ') continue;
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
        ++digits;
    }
    // text_to_digest fills missing digits with zero bytes, so the count must be settled first; 31
    // digits would otherwise yield a digest.
    if (digits != 32) return std::nullopt;
    return text_to_digest(text);
}

std::optional<std::uint32_t> opop_parse_number(std::string_view text) {
    std::uint32_t n = 0;
    if (!parse_number(text, n)) return std::nullopt;
    return n;
}

bool OpopDigestLines::line(std::string_view text) {
    if (got_ >= want_) return false;
    std::optional<msg_digest> d = opop_parse_digest(text);
    if (!d) return false;
    out_.push_back(*d);
    ++got_;
    return true;
}

bool OpopDigestReply::line(std::string_view text) {
    if (lines_++ > 0) return false;
    digest_ = opop_parse_digest(text);
    return true;
}

std::optional<msg_digest> OpopDigestReply::digest() const {
    if (lines_ != 1) return std::nullopt;
    return digest_;
}

bool OpopBucketLines::line(std::string_view l) {
    // A bucket holds each message at most once.
    if (++lines_ > count_) return false;
    const std::size_t c1 = l.find(':');
    // Without a first colon c2 is npos too, so the one test below covers both. A key-only line
    // still needs its second colon.
    const std::size_t c2 = c1 == std::string_view::npos ? c1 : l.find(':', c1 + 1);
    int n = 0;
    std::optional<msg_digest> key;
    std::optional<msg_digest> header;
    if (c2 != std::string_view::npos && parse_number(l.substr(0, c1), n) && n >= 1 &&
        static_cast<std::size_t>(n) <= count_) {
        key = opop_parse_digest(l.substr(c1 + 1, c2 - c1 - 1));
        if (key && !key_only_) header = opop_parse_digest(l.substr(c2 + 1));
    }
    if (!key || (!key_only_ && !header)) {
        malformed_ = true;  // read to the end of the answer first
        return true;
    }
    BucketEntry e;
    e.msg = n - 1;
    e.key = *key;
    if (header) e.header = *header;
    out_.push_back(e);
    return true;
}

std::optional<OpopStatus> OpopStatusLines::line(std::string_view l) {
    if (++lines_ > most_) return std::nullopt;
    const std::size_t blank = l.find(' ');
    OpopStatus s;
    if (blank == std::string_view::npos || !parse_number(l.substr(0, blank), s.number) ||
        !parse_number(l.substr(blank + 1), s.status))
        return std::nullopt;
    return s;
}

std::optional<std::vector<int>> opop_parse_bucket_members(std::string_view text, int count) {
    std::vector<int> set;
    if (text != "0" && !set_from_ranges(text, set, 1, 0, count - 1)) return std::nullopt;
    return set;
}

void ranges_from_set(const std::vector<int>& set, std::string& out, int offset) {
    bool first = true;
    for (std::size_t i = 0; i < set.size();) {
        if (set[i] + offset < 0) {
            ++i;
            continue;
        }
        // The run goes from i to j: {0,1,2,4} with offset 1 is written as "1-3,5".
        std::size_t j = i;
        while (j + 1 < set.size() && set[j + 1] == set[j] + 1) ++j;
        if (!first) out += ',';
        first = false;
        out += std::to_string(set[i] + offset);
        if (j > i) out += "-" + std::to_string(set[j] + offset);
        i = j + 1;
    }
}

bool set_from_ranges(std::string_view text, std::vector<int>& set, int offset, int lowest,
                     int highest) {
    constexpr long long limit = 1 << 24;  // no maildrop holds more
    // The ranges are merged before they are counted out, so overlapping or
    // repeated ranges cost no more than the members they name.
    std::vector<std::pair<long long, long long>> spans;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // The search starts at 1 so that a leading minus counts as a sign: "-3-5" means -3 to 5.
        size_t dash = item.find('-', 1);
        long long lo = 0, hi = 0;
        if (!parse_number(item.substr(0, dash), lo)) return false;
        hi = lo;
        if (dash != std::string_view::npos && !parse_number(item.substr(dash + 1), hi))
            return false;
        if (hi < lo || hi - lo > limit || lo < -limit || hi > limit) return false;
        // The offset comes off before the clipping, so lowest and highest are in the set's own
        // numbering. A range wholly outside them ends with lo above hi and adds nothing.
        lo = std::max(lo - offset, static_cast<long long>(lowest));
        hi = std::min(hi - offset, static_cast<long long>(highest));
        if (lo <= hi) spans.emplace_back(lo, hi);
    }
    std::sort(spans.begin(), spans.end());
    long long next = std::numeric_limits<long long>::min();
    // next is the first number not yet added. "1-3,2-5,7" with offset 1 gives the spans 0-2, 1-4
    // and 6-6; the second starts at 3, so 0 to 4 and 6 are each added once.
    for (const auto& [lo, hi] : spans) {
        for (long long n = std::max(lo, next); n <= hi; ++n) set.push_back(static_cast<int>(n));
        next = std::max(next, hi + 1);
    }
    // The set may have held members on entry, so the whole of it is put in order again.
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return true;
}
