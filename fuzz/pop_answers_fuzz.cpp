// Reads arbitrary text as a POP3 server's answers, the way the client reads
// them: the first line as the text of STAT's "+OK", whose count bounds the
// rest; the other lines as the lines of LIST, of UIDL and of the O-POP
// OWHO answer (a lone "." ending an answer), the first line also as the
// answer to LIST for one message and to GPRF.  Whatever the bytes:
// - no count above pop_count_max is taken, no listing holds more entries
//   than STAT counted or a number outside 1 to that count, every unique id
//   is 1 to 70 printable characters;
// - a real name taken holds no control, C1 character or bidirectional
//   override (checked here byte by byte, apart from the display sink);
// - no parser allocates more than a fixed multiple of its input, however
//   large the count the server claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "custom/pop_answers.h"
#include "fuzz_alloc.h"

namespace {

constexpr std::size_t per_input_byte = 64;
constexpr std::size_t fixed_bytes = 4096;

void within_bound(const fuzz_alloc::Meter& m, std::size_t input) {
    if (m.bytes_so_far() > per_input_byte * input + fixed_bytes) std::abort();
}

std::size_t digits_at(std::string_view t, std::size_t i) {
    std::size_t j = i;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
    return j - i;
}

// Whether the text begins "<count> <size>", each of at most 18 digits: an
// answer that must not read as malformed.
bool reads_as_stat(std::string_view t) {
    const std::size_t count = digits_at(t, 0);
    if (count == 0 || count > 18 || count == t.size() || t[count] != ' ') return false;
    const std::size_t size = digits_at(t, count + 1);
    return size > 0 && size <= 18;
}

void check_stat(std::string_view text, int& counted) {
    PopStatAnswer a;
    {
        fuzz_alloc::Meter m;
        a = pop_parse_stat(text);
        within_bound(m, text.size());
    }
    switch (a.result) {
        case PopAnswer::ok:
            if (a.stat.count < 0 || a.stat.count > pop_count_max || a.stat.size < 0) std::abort();
            counted = a.stat.count;
            break;
        case PopAnswer::past_bound:
            if (a.claimed <= pop_count_max) std::abort();
            break;
        case PopAnswer::malformed:
            if (reads_as_stat(text)) std::abort();
            break;
    }
}

void check_single_list(std::string_view text) {
    std::optional<PopListEntry> e;
    {
        fuzz_alloc::Meter m;
        e = pop_parse_list_entry(text);
        within_bound(m, text.size());
    }
    if (e && (e->number < 1 || e->size < 0)) std::abort();
}

void check_list(std::string_view lines, int counted) {
    PopListLines list(counted);
    std::size_t read = 0;
    bool all = false;
    {
        fuzz_alloc::Meter m;
        all = pop_answer_lines(lines, [&](std::string_view l) {
            ++read;
            return list.line(l);
        });
        within_bound(m, lines.size());
    }
    if (list.entries.size() > static_cast<std::size_t>(counted)) std::abort();
    if (list.entries.size() != (all ? read : read - 1)) std::abort();
    for (const PopListEntry& e : list.entries)
        if (e.number < 1 || e.number > counted || e.size < 0) std::abort();
}

bool plain_uid(std::string_view uid) {
    if (uid.empty() || uid.size() > 70) return false;
    for (char ch : uid)
        if (ch < 0x21 || ch > 0x7e) return false;
    return true;
}

void check_uidl(std::string_view lines, int counted) {
    PopUidlLines uidl(counted);
    {
        fuzz_alloc::Meter m;
        (void)pop_answer_lines(lines, [&](std::string_view l) { return uidl.line(l); });
        within_bound(m, lines.size());
    }
    if (uidl.uids.size() > static_cast<std::size_t>(counted)) std::abort();
    for (const PopUid& u : uidl.uids)
        if (u.number < 1 || u.number > counted || !plain_uid(u.uid)) std::abort();
}

// What a real name may not hold, byte by byte: no C0 control but
// TAB, no DEL, no C1 character written as UTF-8, no embedding, override or
// isolate of the bidirectional algorithm.
bool name_free_of_controls(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto u = static_cast<unsigned char>(name[i]);
        if ((u < 0x20 && u != '\t') || u == 0x7f) return false;
        if (u == 0xc2 && i + 1 < name.size()) {
            const auto v = static_cast<unsigned char>(name[i + 1]);
            if (v >= 0x80 && v <= 0x9f) return false;
        }
        if (u == 0xe2 && i + 2 < name.size()) {
            const auto v = static_cast<unsigned char>(name[i + 1]);
            const auto w = static_cast<unsigned char>(name[i + 2]);
            if (v == 0x80 && w >= 0xaa && w <= 0xae) return false;
            if (v == 0x81 && w >= 0xa6 && w <= 0xa9) return false;
        }
    }
    return true;
}

void check_owho(std::string_view lines) {
    OwhoAnswer answer;
    OwhoAnswer::Step step = OwhoAnswer::Step::more;
    std::string_view last;
    bool plain = false;
    {
        fuzz_alloc::Meter m;
        (void)pop_answer_lines(lines, [&](std::string_view l) {
            last = l;
            step = answer.line(l, l == ".");
            return step == OwhoAnswer::Step::more;
        });
        if (step == OwhoAnswer::Step::name) plain = opop_plain_realname(answer.text());
        within_bound(m, lines.size());
    }
    switch (step) {
        case OwhoAnswer::Step::name: {
            if (!last.starts_with("+OK")) std::abort();
            std::string_view rest = last.substr(3);
            if (rest.starts_with(' ')) rest.remove_prefix(1);
            if (answer.text() != rest) std::abort();
            if (plain && !name_free_of_controls(answer.text())) std::abort();
            break;
        }
        case OwhoAnswer::Step::refused:
            if (!last.starts_with("-ERR") || answer.text() != last) std::abort();
            break;
        case OwhoAnswer::Step::more:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (fuzz_alloc::install(), true);
    (void)started;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t lf = in.find('\n');
    const std::string_view first = in.substr(0, lf);
    const std::string_view lines =
        lf == std::string_view::npos ? std::string_view{} : in.substr(lf + 1);
    // A session that has not yet counted its maildrop lists no more than
    // any maildrop holds.
    int counted = pop_count_max;
    check_stat(first, counted);
    check_single_list(first);
    if (opop_prefs_answer(first) != first.starts_with("Pref")) std::abort();
    check_list(lines, counted);
    check_uidl(lines, counted);
    check_owho(lines);
    return 0;
}
