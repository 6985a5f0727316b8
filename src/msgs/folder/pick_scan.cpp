// The search engine of pick: the tests of one message and the reading of
// message bodies from the folder file.
#include "msgs/folder/pick_scan.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/regex.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/mail_check.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/search_window.h"
#include "shell/engine_state.h"
#include "shell/task.h"

namespace {

constexpr size_t block_size = size_t{1} << 20;  // the most a block of lines holds

char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `word` (folded) stands at `p` in any case of its letters.
bool holds_folded(const char* p, std::string_view word) {
    for (size_t k = 0; k < word.size(); ++k)
        if (fold(p[k]) != word[k]) return false;
    return true;
}

#if defined(__x86_64__)
// The pairs of the word's first two bytes, thirty-two at a time, on a
// processor that has the wide registers: from `at` on, up to where fewer
// than 33 bytes are left.  Where the word begins, or npos with `at` moved to
// where the narrower search goes on.
__attribute__((target("avx2"))) size_t find_folded_wide(std::string_view text,
                                                         std::string_view word, size_t& at) {
    const size_t last = text.size() - word.size();
    const char* p = text.data();
    const __m256i a0 = _mm256_set1_epi8(word[0]), a1 = _mm256_set1_epi8(upper(word[0]));
    const __m256i b0 = _mm256_set1_epi8(word[1]), b1 = _mm256_set1_epi8(upper(word[1]));
    for (; at + 32 <= last + 1 && at + 33 <= text.size(); at += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + 1));
        const __m256i hit =
            _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, a0), _mm256_cmpeq_epi8(x, a1)),
                             _mm256_or_si256(_mm256_cmpeq_epi8(y, b0), _mm256_cmpeq_epi8(y, b1)));
        for (auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(hit)); mask; mask &= mask - 1) {
            const size_t i = at + static_cast<size_t>(__builtin_ctz(mask));
            if (holds_folded(p + i, word)) return i;
        }
    }
    return std::string_view::npos;
}

bool has_wide_registers() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}
#endif

// Where `text` holds `word` (folded, at least two bytes) in any case of its
// letters, read where it stands: no folded copy of the text is made.  The
// pairs of the word's first two bytes are looked for sixteen (or
// thirty-two) at a time.
size_t find_folded(std::string_view text, std::string_view word) {
    const size_t n = word.size();
    if (text.size() < n) return std::string_view::npos;
    const size_t last = text.size() - n;  // the last place the word can begin
    const char* p = text.data();
    size_t at = 0;
#if defined(__x86_64__)
    if (has_wide_registers()) {
        if (const size_t i = find_folded_wide(text, word, at); i != std::string_view::npos) return i;
    }
#endif
#if defined(__SSE2__)
    const __m128i a0 = _mm_set1_epi8(word[0]), a1 = _mm_set1_epi8(upper(word[0]));
    const __m128i b0 = _mm_set1_epi8(word[1]), b1 = _mm_set1_epi8(upper(word[1]));
    for (; at + 16 <= last + 1 && at + 17 <= text.size(); at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
        const __m128i hit = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(x, a0), _mm_cmpeq_epi8(x, a1)),
                                          _mm_or_si128(_mm_cmpeq_epi8(y, b0), _mm_cmpeq_epi8(y, b1)));
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask; mask &= mask - 1) {
            const size_t i = at + static_cast<size_t>(__builtin_ctz(mask));
            if (holds_folded(p + i, word)) return i;
        }
    }
#endif
    for (; at <= last; ++at)
        if (fold(p[at]) == word[0] && holds_folded(p + at, word)) return at;
    return std::string_view::npos;
}

// Whether the pattern, in either syntax, stands for its own bytes: no
// operator of any kind in it.
bool is_literal(std::string_view p) {
    return p.find_first_of(".[]*+?^$\\(){}|<>") == std::string_view::npos;
}

// The pattern of -i: every letter folded, except the W and B of the word
// operators \W and \B while those are operators.
std::string fold_pattern(std::string_view p, bool word_ops) {
    std::string out(p);
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\\' && i + 1 < out.size()) {
            ++i;
            if (word_ops && (out[i] == 'W' || out[i] == 'B')) continue;
        }
        out[i] = fold(out[i]);
    }
    return out;
}

// What one message is tested with.
class Matcher {
public:
    // Why the last call failed, for the search's result.
    MailResult failure;

    // False (the reason in `failure`) when the pattern does not compile.
    bool prepare(const PickState& ps) {
        fold_ = (ps.flags & PICK_FOLD) != 0;
        plain_ = (ps.flags & PICK_PLAIN) != 0;
        const bool alt = (ps.flags & PICK_ALT_SYNTAX) != 0;
        const bool word_ops = alt;  // 0x84 has bit 0x80: no word operators
        std::string p = fold_ ? fold_pattern(*ps.pattern, word_ops) : *ps.pattern;
        if (plain_) {
            begins_ = !p.empty() && p.front() == '^';
            if (begins_) p.erase(0, 1);
            ends_ = !p.empty() && p.back() == '$';
            if (ends_) p.pop_back();
            text_ = p;
            whole_block_ = !begins_ && !ends_ && p.find('\n') == std::string::npos;
            return true;
        }
        // A pattern that holds no line end, no set and (in the alternative
        // syntax) no escape never matches across a line end, so a block of
        // lines can be searched at once.
        whole_block_ = p.find('\n') == std::string::npos && p.find('[') == std::string::npos &&
                       !(alt && p.find('\\') != std::string::npos);
        // A word of letters and other plain bytes, searched for in any case,
        // is looked for where the text stands.
        if (fold_ && whole_block_ && p.size() >= 2 && is_literal(p)) {
            literal_ = true;
            text_ = p;
            return true;
        }
        const int before = regex_set_syntax(alt ? 0x40 : 0x84);
        const char* err = regex_comp_static(p);
        (void)regex_set_syntax(before);
        if (err) {
            failure = mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(24238),
                                   ps.pattern->c_str(), err);
            return false;
        }
        return true;
    }

    // 1 when `text` (a field, or a line with its line end) matches, 0 when
    // not, -1 when the match ran past its bound (the reason in `failure`).
    int test(std::string_view text, bool line) {
        if (literal_) return find_folded(text, text_) != std::string_view::npos;
        if (fold_) text = folded(text);
        if (plain_) {
            if (line && ends_ && !text.empty() && text.back() == '\n') text.remove_suffix(1);
            if (begins_ && ends_) return text == text_;
            if (begins_) return text.starts_with(text_);
            if (ends_) return text.ends_with(text_);
            return text.find(text_) != std::string_view::npos;
        }
        switch (regex_exec_static(text)) {
            case regex_found::yes:
                return 1;
            case regex_found::no:
                return 0;
            case regex_found::overflow:
                break;
        }
        failure = mail_failure(MailCode::refused, 0, MSG_ERROR, "%s", CATMSG(24241));
        return -1;
    }

    // The same over a block of whole lines: 1 when one of them matches.
    int test_lines(std::string_view block) {
        if (literal_) return find_folded(block, text_) != std::string_view::npos;
        if (whole_block_) return test(block, false);
        while (!block.empty()) {
            const size_t nl = block.find('\n');
            const size_t len = nl == std::string_view::npos ? block.size() : nl + 1;
            if (const int r = test(block.substr(0, len), true)) return r;
            block.remove_prefix(len);
        }
        return 0;
    }

private:
    std::string_view folded(std::string_view text) {
        scratch_.resize(text.size());
        std::transform(text.begin(), text.end(), scratch_.begin(), fold);
        return scratch_;
    }

    bool fold_ = false;
    bool plain_ = false;
    bool begins_ = false;
    bool ends_ = false;
    bool whole_block_ = false;
    bool literal_ = false;  // text_ is searched for in any case, unfolded
    std::string text_;
    std::string scratch_;
};

// The text of message `m` from the end of its separator line (with -B, from
// its first body line) to its end, handed to `sink` in blocks of whole
// lines.  1 when `sink` found a match, 0 when not, -1 when `sink` failed or
// the file could not be read (then the reason is in `failure`).
template <typename Sink>
int scan_message(FileWindow& file, const msg_folder& f, const msg_rec& m, bool body_only,
                 MailResult& failure, Sink&& sink) {
    int64_t pos = m.m_offset;
    const int64_t end = m.m_offset + m.m_size;
    auto line_at = [&](int64_t at) -> std::optional<std::string_view> {
        size_t want = 256;
        while (true) {
            const size_t n =
                static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(want), end - at));
            std::optional<std::string_view> v = file.view(at, n);
            if (!v) return std::nullopt;
            const size_t nl = v->find('\n');
            if (nl != std::string_view::npos) return v->substr(0, nl + 1);
            if (v->size() < want) return v;  // the message's last line
            want *= 2;
        }
    };
    auto fail = [&]() {
        failure = mail_failure(MailCode::system, errno, MSG_ERROR, CATMSG(24309), f.mf_name.c_str());
        return -1;
    };
    if (pos < end) {
        std::optional<std::string_view> first = line_at(pos);
        if (!first) return fail();
        if (*first == msg_separator) {
            pos += static_cast<int64_t>(first->size());
            first = pos < end ? line_at(pos) : std::optional<std::string_view>(std::string_view());
            if (!first) return fail();
        }
        if (first->starts_with("From ")) pos += static_cast<int64_t>(first->size());
    }
    if (body_only) {
        while (pos < end) {
            const std::optional<std::string_view> line = line_at(pos);
            if (!line) return fail();
            pos += static_cast<int64_t>(line->size());
            if (*line == "\n" || *line == "\r\n" || line->empty()) break;
        }
    }
    while (pos < end) {
        const size_t want =
            static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block_size), end - pos));
        std::optional<std::string_view> v = file.view(pos, want);
        if (!v) return fail();
        if (v->empty()) break;  // the file ends before the message
        std::string_view block = *v;
        if (pos + static_cast<int64_t>(block.size()) < end) {
            const size_t nl = block.rfind('\n');
            if (nl != std::string_view::npos) {
                block = block.substr(0, nl + 1);
            } else {
                const std::optional<std::string_view> line = line_at(pos);
                if (!line) return fail();
                block = *line;
            }
        }
        if (const int r = sink(block)) return r;
        pos += static_cast<int64_t>(block.size());
    }
    return 0;
}

// The first and last second of a day in local time.
int64_t local_day_bound(const PickDate& d, bool end_of_day) {
    struct tm t {};
    t.tm_year = d.year;
    t.tm_mon = d.month;
    t.tm_mday = d.day;
    t.tm_hour = end_of_day ? 23 : 0;
    t.tm_min = end_of_day ? 59 : 0;
    t.tm_sec = end_of_day ? 59 : 0;
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
}

// The author text -f tests: the From value, or for a mail file the sender
// of its "From " line.
std::optional<std::string> author_text(const msg_folder& f, int n) {
    std::optional<std::string> a = msg_author(n);
    if (a || f.mf_type != FK_STANDARD) return a;
    const std::optional<std::string> sep = msg_separator_line(n);
    if (!sep || !sep->starts_with("From ")) return std::nullopt;
    const std::string_view rest = std::string_view(*sep).substr(5);
    return std::string(rest.substr(0, rest.find_first_of(" \t")));
}

}  // namespace

PickState& pick_state() {
    return ov_state<PickState>();
}

MailValue<int> search_messages(int limit, msg_group& input, msg_group& result) {
    PickState& ps = pick_state();
    msg_folder& f = current_folder();
    const bool dated = ps.dates[0].day != 0;
    Matcher matcher;
    if (ps.pattern && !ps.priorities && !dated) {
        if (!matcher.prepare(ps)) {
            msg_group_clear(result);
            return std::move(matcher.failure);
        }
    } else if (!ps.pattern && !ps.priorities && !dated) {
        msg_group_clear(result);
        return mail_failure(MailCode::refused, 0, MSG_WARNING, "%s", CATMSG(24235));
    }
    const int cnt = f.mf_group.msg_cnt;
    const int members = msg_group_count(input);
    const int examine = limit < 0 ? members : std::min(members, limit);

    int64_t upper = 0, lower = 0;
    bool before = ps.on_or_before, after = ps.on_or_after;
    if (dated) {
        upper = local_day_bound(ps.dates[0], true);
        lower = local_day_bound(ps.dates[ps.dates[1].day != 0 ? 1 : 0], false);
        if (!before && !after) before = after = true;
    }
    const bool recv = (ov_engine().engine_flags & EF_DATE_RECEIVED) != 0;
    const bool fields = (ps.flags & (PICK_SUBJECT | PICK_AUTHOR | PICK_TO)) || !ps.header.empty();

    TaskScope task(TASK_START, ps.description.c_str(), examine);
    if (fields && !ps.priorities && !dated && (limit < 0 || limit >= members)) {
        std::vector<std::string> wanted_names;
        if (ps.flags & PICK_SUBJECT) wanted_names.push_back("subject");
        if (ps.flags & PICK_AUTHOR) wanted_names.push_back("from");
        if (ps.flags & PICK_TO)
            for (const char* n : {"to", "resent-to", "apparently-to", "cc", "resent-cc"})
                wanted_names.push_back(n);
        std::string_view rest = ps.header;
        while (!rest.empty()) {
            const size_t skip = rest.find_first_not_of(" \t,");
            if (skip == std::string_view::npos) break;
            rest.remove_prefix(skip);
            const size_t len = std::min(rest.find_first_of(" \t,"), rest.size());
            std::string name(rest.substr(0, len));
            for (char& c : name) c = fold(c);
            wanted_names.push_back(std::move(name));
            rest.remove_prefix(len);
        }
        const std::vector<std::string_view> views(wanted_names.begin(), wanted_names.end());
        prefetch_headers(input, views);
    }
    FileWindow file(f.mf_fd);
    // Why a message could not be read.
    MailResult unread;
    int count = 0;
    int wanted = limit < 0 ? cnt : limit;
    int seen = 0;
    int shown_pct = -1;
    for (int i = msg_group_next(-1, input); i >= 0 && i < cnt && wanted > 0;
         i = msg_group_next(i, input)) {
        ++seen;
        // The text changes with the percentage; between its steps only
        // the stop is asked for.
        const int pct = examine ? static_cast<int>(int64_t{seen} * 100 / examine) : 100;
        // A stopped search has no answer: what it found so far is not the
        // set asked for.
        bool stop = false;
        if (pct != shown_pct) {
            shown_pct = pct;
            const std::string text = str_format(CATMSG(24240), i + 1, pct);
            stop = task.update(TASK_TEXT, text.c_str(), pct);
        } else {
            stop = task.update(0, nullptr, pct);
        }
        if (stop) {
            msg_group_clear(result);
            // Said, so that an interrupt is not read as "nothing matched".
            return mail_failure(MailCode::interrupted, 0, MSG_WARNING, CATMSG(24239), i + 1);
        }
        const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        int hit = 0;
        if (ps.priorities) {
            hit = (m.m_pri & ps.priorities) != 0;
        } else if (dated) {
            const int64_t s = packed_date_seconds(recv ? m.m_date_recv : m.m_date_sent);
            hit = before && after ? (s <= upper && s >= lower) : before ? s <= upper : s >= lower;
        } else if (fields) {
            auto field = [&](const std::optional<std::string>& v) {
                return v ? matcher.test(*v, false) : 0;
            };
            if (!hit && (ps.flags & PICK_SUBJECT)) hit = field(msg_subject(i));
            if (!hit && (ps.flags & PICK_AUTHOR)) hit = field(author_text(f, i));
            if (!hit && (ps.flags & PICK_TO)) hit = field(msg_recipients(i));
            if (!hit && !ps.header.empty()) hit = field(join_headers(i, ps.header, false));
        } else {
            file.use(msg_fd(f, m));
            const bool was_stale = f.mf_stale;
            hit = scan_message(file, f, m, (ps.flags & PICK_BODY) != 0, unread,
                               [&](std::string_view block) { return matcher.test_lines(block); });
            // A file changed behind our back answers nothing: the check
            // says so when it finds the change, and this search once more
            // when the change was known before it began.
            if (hit >= 0 && !folder_read_valid(f, m)) {
                unread = was_stale ? mail_failure(MailCode::changed, ESTALE, MSG_ERROR, CATMSG(24364),
                                                  folder_display_name(f.mf_name).c_str())
                                   : MailResult(MailCode::changed);
                hit = -1;
            }
        }
        if (hit < 0) {
            msg_group_clear(result);
            return !unread.ok() ? std::move(unread) : std::move(matcher.failure);
        }
        if (hit) {
            (void)msg_group_add(result, i);
            ++count;
            --wanted;
        }
    }
    return count;
}
