// Reads arbitrary text as an O-POP server's answers to the store, the way
// the O-POP folder reads them.  The first byte picks the OPSH depth (bits
// 0-4) and whether the listings are key-only (bit 7), the second how many
// messages an OST2 asked about; then the first line is the text of STAT's
// "+OK", whose count bounds RSET's, the second RSET's text, whose count is
// the folder's, and the other lines are the lines of OPSH, OHB2, OST2 and
// OMHK, each one also OHBM's text, a digest and a number.  Whatever the
// bytes:
// - no count above what STAT counted is taken, no bucket names a message
//   outside the folder or holds more entries than the folder messages, no
//   listing is longer than what was asked for;
// - a digest read writes back as its line's digits;
// - no parser allocates more than a fixed multiple of its input (for OHBM,
//   beyond the members of the folder it names), however large the counts.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "custom/pop_answers.h"
#include "fuzz_alloc.h"
#include "syncstore/opop_answers.h"

namespace {

constexpr std::size_t per_input_byte = 64;
constexpr std::size_t fixed_bytes = 4096;
// The folder the answers are read for holds at most this many messages:
// RSET may count up to 1 << 24, but OHBM's members would then cost the
// fuzzer a second an input.
constexpr int folder_most = 1 << 12;

void within_bound(const fuzz_alloc::Meter& m, std::size_t input, std::size_t allowed = 0) {
    if (m.bytes_so_far() > per_input_byte * input + fixed_bytes + allowed) std::abort();
}

std::size_t count_lines(std::string_view text) {
    std::size_t n = 0;
    (void)pop_answer_lines(text, [&](std::string_view) { return ++n, true; });
    return n;
}

int check_maildrop(std::string_view stat_text, std::string_view rset_text) {
    int counted = pop_count_max;
    if (PopStatAnswer s = pop_parse_stat(stat_text); s.result == PopAnswer::ok)
        counted = s.stat.count;
    OpopCount c;
    {
        fuzz_alloc::Meter m;
        c = opop_parse_maildrop(rset_text, counted);
        within_bound(m, rset_text.size());
    }
    switch (c.result) {
        case PopAnswer::ok:
            if (c.count < 0 || c.count > counted) std::abort();
            return std::min(c.count, folder_most);
        case PopAnswer::past_bound:
            if (c.count <= counted) std::abort();
            break;
        case PopAnswer::malformed:
            break;
    }
    return 0;
}

// The hexadecimal digits of a digest line, lower-cased, blanks dropped.
std::string digits_of(std::string_view line) {
    std::string out;
    for (char ch : line)
        if (ch != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

void check_digest_text(std::string_view line, const msg_digest& d) {
    std::string back = digest_to_text(d);
    back.erase(std::remove(back.begin(), back.end(), ' '), back.end());
    if (back != digits_of(line)) std::abort();
}

void check_super_hash(std::string_view lines, int depth) {
    const std::size_t want = std::size_t{1} << depth;
    std::vector<msg_digest> out;
    OpopDigestLines answer(want, out);
    std::size_t read = 0;
    {
        fuzz_alloc::Meter m;
        (void)pop_answer_lines(lines, [&](std::string_view l) { return ++read, answer.line(l); });
        within_bound(m, lines.size());
    }
    if (out.size() > want || out.size() > read) std::abort();
    if (answer.complete() != (out.size() == want)) std::abort();
}

void check_buckets(std::string_view lines, int count, bool key_only) {
    std::vector<BucketEntry> out;
    OpopBucketLines answer(static_cast<std::size_t>(count), key_only, out);
    {
        fuzz_alloc::Meter m;
        (void)pop_answer_lines(lines, [&](std::string_view l) { return answer.line(l); });
        within_bound(m, lines.size());
    }
    if (out.size() > static_cast<std::size_t>(count)) std::abort();
    for (const BucketEntry& e : out)
        if (e.msg < 0 || e.msg >= count) std::abort();
}

void check_stati(std::string_view lines, std::size_t asked) {
    OpopStatusLines answer(asked);
    std::size_t taken = 0;
    {
        fuzz_alloc::Meter m;
        (void)pop_answer_lines(lines, [&](std::string_view l) {
            const bool ok = answer.line(l).has_value();
            taken += ok;
            return ok;
        });
        within_bound(m, lines.size());
    }
    if (taken > asked) std::abort();
}

void check_digest_reply(std::string_view lines) {
    OpopDigestReply answer;
    {
        fuzz_alloc::Meter m;
        (void)pop_answer_lines(lines, [&](std::string_view l) { return answer.line(l); });
        within_bound(m, lines.size());
    }
    if (std::optional<msg_digest> d = answer.digest()) {
        if (count_lines(lines) != 1) std::abort();
        check_digest_text(lines.substr(0, lines.find('\n')), *d);
    }
}

void check_line(std::string_view line, int count) {
    std::optional<std::vector<int>> members;
    std::optional<msg_digest> d;
    {
        fuzz_alloc::Meter m;
        members = opop_parse_bucket_members(line, count);
        d = opop_parse_digest(line);
        (void)opop_parse_number(line);
        within_bound(m, line.size(), 16 * sizeof(int) * static_cast<std::size_t>(count));
    }
    if (members) {
        if (members->size() > static_cast<std::size_t>(count)) std::abort();
        for (std::size_t i = 0; i < members->size(); ++i) {
            if ((*members)[i] < 0 || (*members)[i] >= count) std::abort();
            if (i > 0 && (*members)[i - 1] >= (*members)[i]) std::abort();
        }
    }
    if (d) check_digest_text(line, *d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (fuzz_alloc::install(), true);
    (void)started;
    if (size < 2) return 0;
    const int depth = data[0] & 0x1f;
    const bool key_only = (data[0] & 0x80) != 0;
    const std::size_t asked = data[1];
    std::string_view in(reinterpret_cast<const char*>(data) + 2, size - 2);
    auto next_line = [&in] {
        const std::size_t lf = in.find('\n');
        const std::string_view line = in.substr(0, lf);
        in = lf == std::string_view::npos ? std::string_view{} : in.substr(lf + 1);
        return line;
    };
    const std::string_view stat_text = next_line();
    const std::string_view rset_text = next_line();
    const int count = check_maildrop(stat_text, rset_text);
    const std::string_view lines = in;
    check_super_hash(lines, depth);
    check_buckets(lines, count, key_only);
    check_stati(lines, asked);
    check_digest_reply(lines);
    (void)pop_answer_lines(lines, [&](std::string_view l) { return check_line(l, count), true; });
    return 0;
}
