// The matcher and the search.
//
// The matcher runs the byte code with one stack that holds both restart
// points and the old values of registers and loop slots changed since them,
// so going back to a restart point also restores what the failed path
// recorded.  Every instruction, every character a repetition takes or gives
// back and every character a back-reference compares costs one step of the
// budget.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "general/regex.h"
#include "general/regex_code.h"

using namespace regex_code;

namespace {

// Text in one block. The `flat` constant lets scan, find_back and search choose memchr and direct
// pointer loops at compile time.
struct flat_text {
    const unsigned char* p;
    unsigned at(std::ptrdiff_t i) const { return p[i]; }
    static constexpr bool flat = true;
};

// Two blocks read as one: with na = 3, position 3 is b[0]. at() does not check the upper end, so
// callers compare with the stop position first.
struct split_text {
    const unsigned char* a;
    std::ptrdiff_t na;
    const unsigned char* b;
    unsigned at(std::ptrdiff_t i) const { return i < na ? a[i] : b[i - na]; }
    static constexpr bool flat = false;
};

// e_restart and e_repeat are places to resume at; the e_save_* kinds hold old values to be put
// back on the way to one of them.
enum entry_kind : std::uint32_t { e_restart, e_save_reg, e_save_end, e_save_slot, e_repeat };

struct entry {
    std::uint32_t kind;
    std::uint32_t pc;  // e_save_*: the register or slot
    std::ptrdiff_t a;  // e_restart: position; e_repeat: the fewest it may keep
    std::ptrdiff_t b;  // e_repeat: the position it stands at now
};

// Kept apart from -1, "no match": the stack or the step budget ran out, so the question is
// undecided. search() returns it at once instead of trying further starts.
constexpr std::ptrdiff_t overflow = -2;

// Grows with code size times text length. With 16 bytes of code and a span of 99 it is 1048576 +
// 16 * 32 * 100 = 1099776. Dividing before multiplying catches a product that would not fit, and
// the largest value is used instead.
std::int64_t step_budget(const compiled_regex& re, std::ptrdiff_t span) {
    constexpr std::int64_t base = std::int64_t{1} << 20;
    const std::int64_t per = 16 * static_cast<std::int64_t>(re.code.size() + 16);
    const std::int64_t n = std::max<std::ptrdiff_t>(span, 0) + 1;
    if (n > (std::numeric_limits<std::int64_t>::max() - base) / per)
        return std::numeric_limits<std::int64_t>::max();
    return base + per * n;
}

// run() may be called for many starts on one matcher. It clears the registers and the stack but
// not steps_, so all starts of a search draw on one budget. The object points into re.code, which
// must not change while it lives.
template <class Text>
class matcher {
public:
    matcher(const compiled_regex& re, Text text, std::ptrdiff_t total, std::ptrdiff_t stop,
            std::int64_t budget)
        : code_(re.code.data()),
          tr_(re.translate),
          t_(text),
          total_(total),
          stop_(stop),
          steps_(budget),
          slots_(re.loops, -1) {}

    // The length of the match at `start`, -1 or overflow.
    std::ptrdiff_t run(std::ptrdiff_t start, regex_registers* out);
    std::ptrdiff_t scan(const unsigned char* insn, std::ptrdiff_t from) const;

private:
    unsigned tr(unsigned c) const { return tr_ ? tr_[c] : c; }
    bool push(entry_kind kind, std::uint32_t pc, std::ptrdiff_t a, std::ptrdiff_t b = 0) {
        // Saved values count towards this limit as well as restart points.
        if (stack_.size() >= regex_max_restarts) return false;
        stack_.push_back({kind, pc, a, b});
        return true;
    }
    bool char_matches(const unsigned char* insn, unsigned c) const;
    std::ptrdiff_t find_back(unsigned char c, std::ptrdiff_t lo, std::ptrdiff_t hi) const;

    const unsigned char* code_;
    const unsigned char* tr_;
    Text t_;
    std::ptrdiff_t total_;
    std::ptrdiff_t stop_;
    std::int64_t steps_;
    std::vector<entry> stack_;
    // Not reset between runs: op_loop_init or op_loop_set writes a slot before op_loop_head reads
    // it.
    std::vector<std::ptrdiff_t> slots_;
    // Start and end of each register in the text, -1 while unset.
    std::ptrdiff_t rs_[regex_nregs];
    std::ptrdiff_t re_[regex_nregs];
};

// The operand was translated by the compiler, so only the text character is translated here.
// Callers must pass one of the five character instructions, as anything else falls into the last
// case.
template <class Text>
bool matcher<Text>::char_matches(const unsigned char* insn, unsigned c) const {
    switch (insn[0]) {
        case op_exact:
            return tr(c) == insn[1];
        case op_set:
            return set_has(insn + 1, tr(c));
        case op_anychar:
            return tr(c) != '\n';
        case op_syntaxspec:
            return is_word(tr(c)) == (insn[1] == 1);
        default:
            return is_word(tr(c)) != (insn[1] == 1);  // op_notsyntaxspec
    }
}

// The first position from `from` on whose character the instruction does not
// match, or stop.
template <class Text>
std::ptrdiff_t matcher<Text>::scan(const unsigned char* insn, std::ptrdiff_t from) const {
    // `from` must not lie past stop_, because the length given to memchr is their difference. The
    // shortcuts compare raw bytes and so need an untranslated text.
    std::ptrdiff_t q = from;
    if constexpr (Text::flat) {
        if (!tr_ && insn[0] == op_anychar) {
            const void* nl = std::memchr(t_.p + q, '\n', static_cast<std::size_t>(stop_ - q));
            return nl ? static_cast<const unsigned char*>(nl) - t_.p : stop_;
        }
        if (!tr_ && insn[0] == op_exact) {
            while (q < stop_ && t_.p[q] == insn[1]) ++q;
            return q;
        }
    }
    while (q < stop_ && char_matches(insn, t_.at(q))) ++q;
    return q;
}

// The last position in [lo, hi) holding c (translated), or -1.
template <class Text>
std::ptrdiff_t matcher<Text>::find_back(unsigned char c, std::ptrdiff_t lo,
                                        std::ptrdiff_t hi) const {
    if constexpr (Text::flat) {
        if (!tr_) {
            const void* q = memrchr(t_.p + lo, c, static_cast<std::size_t>(hi - lo));
            return q ? static_cast<const unsigned char*>(q) - t_.p : -1;
        }
    }
    for (std::ptrdiff_t q = hi - 1; q >= lo; --q)
        if (tr(t_.at(q)) == c) return q;
    return -1;
}

// Takes the first path that reaches op_end, not the longest: "a|ab" on "ab" returns 1. An empty
// match returns 0, so success is r >= 0.
template <class Text>
std::ptrdiff_t matcher<Text>::run(std::ptrdiff_t start, regex_registers* out) {
    std::fill(std::begin(rs_), std::end(rs_), -1);
    std::fill(std::begin(re_), std::end(re_), -1);
    stack_.clear();
    std::ptrdiff_t pos = start;
    std::size_t pc = 0;
    for (;;) {
        if (--steps_ < 0) return overflow;
        const unsigned char* p = code_ + pc;
        bool ok = true;
        switch (p[0]) {
            case op_end:
                if (out) {
                    out->start[0] = start;
                    out->end[0] = pos;
                    for (int g = 1; g < regex_nregs; ++g) {
                        // A group that was entered but not finished on the matching path is
                        // reported as -1, the same as one that was not entered.
                        const bool took_part = rs_[g] >= 0 && re_[g] >= 0;
                        out->start[g] = took_part ? rs_[g] : -1;
                        out->end[g] = took_part ? re_[g] : -1;
                    }
                }
                return pos - start;
            case op_bol:
                ok = pos == 0 || t_.at(pos - 1) == '\n';
                pc += 1;
                break;
            case op_eol:
                // The stop position counts as the end of a line, whereas op_endbuf asks for the
                // end of the whole text: with total 10 and stop 5, "$" holds at 5 and op_endbuf
                // does not.
                ok = pos == stop_ || t_.at(pos) == '\n';
                pc += 1;
                break;
            case op_exact:
            case op_set:
            case op_anychar:
            case op_syntaxspec:
            case op_notsyntaxspec:
                ok = pos < stop_ && char_matches(p, t_.at(pos));
                // pos and pc move even when the test failed; that does no harm, since going back
                // sets both again.
                ++pos;
                pc += char_insn_length(p);
                break;
            case op_start_memory:
                // Both old values are saved because the end is cleared too. Otherwise a new pass
                // through the group would pair its start with the end of the previous pass.
                if (!push(e_save_reg, p[1], rs_[p[1]], re_[p[1]])) return overflow;
                rs_[p[1]] = pos;
                re_[p[1]] = -1;
                pc += 2;
                break;
            case op_end_memory:
                if (!push(e_save_end, p[1], re_[p[1]])) return overflow;
                re_[p[1]] = pos;
                pc += 2;
                break;
            case op_match_memory: {
                const std::ptrdiff_t from = rs_[p[1]];
                const std::ptrdiff_t len = re_[p[1]] - from;
                // A reference to a group that took no part fails; it does not match as empty. The
                // length is checked against stop_ before the loop reads any text.
                ok = from >= 0 && re_[p[1]] >= 0 && len >= 0 && len <= stop_ - pos;
                for (std::ptrdiff_t k = 0; ok && k < len; ++k)
                    ok = tr(t_.at(from + k)) == tr(t_.at(pos + k));
                if (ok) steps_ -= len;
                pos += len;
                pc += 2;
                break;
            }
            case op_jump:
                pc += 5 + get_i32(p + 1);
                break;
            case op_failure_jump:
                // The jump target is kept for later and the code right behind is tried first,
                // which gives the left alternative precedence.
                if (!push(e_restart, static_cast<std::uint32_t>(pc + 5 + get_i32(p + 1)), pos))
                    return overflow;
                pc += 5;
                break;
            case op_begbuf:
                ok = pos == 0;
                pc += 1;
                break;
            case op_endbuf:
                ok = pos == total_;
                pc += 1;
                break;
            case op_wordbeg:
                ok = pos < stop_ && is_word(t_.at(pos)) && (pos == 0 || !is_word(t_.at(pos - 1)));
                pc += 1;
                break;
            case op_wordend:
                ok = pos > 0 && is_word(t_.at(pos - 1)) && (pos == stop_ || !is_word(t_.at(pos)));
                pc += 1;
                break;
            case op_wordbound:
                // Both ends of the text count as boundaries whatever character stands there, and
                // testing them first keeps at() within the text. op_notwordbound is the exact
                // opposite and fails at both ends.
                ok = pos == 0 || pos == stop_ || is_word(t_.at(pos - 1)) != is_word(t_.at(pos));
                pc += 1;
                break;
            case op_notwordbound:
                ok = pos > 0 && pos < stop_ && is_word(t_.at(pos - 1)) == is_word(t_.at(pos));
                pc += 1;
                break;
            case op_loop_init:
            case op_loop_set: {
                const std::uint32_t s = get_u32(p + 1);
                if (!push(e_save_slot, s, slots_[s])) return overflow;
                // -1 equals no position, so the first op_loop_head of a "*" lets the body run. A
                // "+" has its first pass begin right here, so pos is recorded and an empty first
                // pass is noticed at the loop head.
                slots_[s] = p[0] == op_loop_init ? -1 : pos;
                pc += 5;
                break;
            }
            case op_loop_head: {
                const std::uint32_t s = get_u32(p + 1);
                const std::size_t exit = pc + 9 + get_i32(p + 5);
                // Without this test a body that can match nothing would loop until the budget ran
                // out. For "\(a*\)*" on "b" the first pass sets the slot to 0 and takes nothing;
                // back here at 0 the loop is left.
                if (slots_[s] == pos) {  // the last pass matched nothing
                    pc = exit;
                    break;
                }
                // The slot is saved above the restart point, so going back restores it before the
                // exit path is resumed.
                if (!push(e_restart, static_cast<std::uint32_t>(exit), pos) ||
                    !push(e_save_slot, s, slots_[s]))
                    return overflow;
                slots_[s] = pos;
                pc += 9;
                break;
            }
            // Takes as much as it can in one step and keeps a single stack entry for all shorter
            // choices. "a+" over "aaa" from 0 moves to 3 and pushes lowest 1, current 3; failures
            // then resume at 2 and at 1. No entry is needed when the least count is all that was
            // taken.
            case op_repeat: {
                const unsigned char* insn = p + 4;
                const std::ptrdiff_t q = scan(insn, pos);
                steps_ -= q - pos;
                ok = q - pos >= p[1];
                if (ok && p[2] != repeat_none && q > pos + p[1] &&
                    !push(e_repeat, static_cast<std::uint32_t>(pc), pos + p[1], q))
                    return overflow;
                pos = q;
                pc += 4 + char_insn_length(insn);
                break;
            }
        }
        if (ok) continue;

        // Back to the newest restart point, undoing what was recorded since.
        for (bool resumed = false; !resumed;) {
            if (stack_.empty()) return -1;
            entry& e = stack_.back();
            switch (e.kind) {
                case e_restart:
                    pc = e.pc;
                    pos = e.a;
                    stack_.pop_back();
                    resumed = true;
                    break;
                case e_save_reg:
                    rs_[e.pc] = e.a;
                    re_[e.pc] = e.b;
                    stack_.pop_back();
                    break;
                case e_save_end:
                    re_[e.pc] = e.a;
                    stack_.pop_back();
                    break;
                case e_save_slot:
                    slots_[e.pc] = e.a;
                    stack_.pop_back();
                    break;
                case e_repeat: {
                    const unsigned char* r = code_ + e.pc;
                    std::ptrdiff_t q = e.b - 1;
                    // r[3] is the byte that has to follow, so positions not holding it are passed
                    // over. Standing at 8 with lowest 0 and that byte at 5, this charges 3 steps
                    // and resumes at 5; when the byte is not found, the entry is dropped and the
                    // next older one is tried.
                    if (r[2] == repeat_follow) {
                        q = find_back(r[3], e.a, e.b);
                        steps_ -= e.b - std::max(q, e.a);
                        if (q < 0) {
                            stack_.pop_back();
                            break;
                        }
                    }
                    pc = e.pc + insn_length(r);
                    pos = q;
                    // At the lowest position the entry has no choice left and goes; otherwise it
                    // stays and remembers where it stands.
                    if (q == e.a)
                        stack_.pop_back();
                    else
                        e.b = q;
                    resumed = true;
                    break;
                }
            }
        }
    }
}

// Where to look for the first byte of a literal.
std::ptrdiff_t find_literal(const unsigned char* text, std::ptrdiff_t from, std::ptrdiff_t last,
                            const std::vector<unsigned char>& lit, std::size_t rare) {
    // Looks for the byte at index `rare` and then compares the whole literal. For "aqua" with rare
    // = 1 in "an aqua", 'q' is found at 4, which makes the candidate 3. `last` must leave room for
    // the full literal, since memcmp reads all of it.
    const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(lit.size());
    const std::ptrdiff_t r = static_cast<std::ptrdiff_t>(rare);
    for (std::ptrdiff_t s = from; s <= last;) {
        const void* q =
            std::memchr(text + s + r, lit[rare], static_cast<std::size_t>(last - s + 1));
        if (!q) return -1;
        const std::ptrdiff_t cand = static_cast<const unsigned char*>(q) - text - r;
        if (std::memcmp(text + cand, lit.data(), static_cast<std::size_t>(len)) == 0) return cand;
        s = cand + 1;
    }
    return -1;
}

template <class Text>
std::ptrdiff_t search(compiled_regex& re, Text t, std::ptrdiff_t total, std::ptrdiff_t start,
                      std::ptrdiff_t range, regex_registers* regs, std::ptrdiff_t stop) {
    if (re.code.empty() || start < 0 || start > total) return -1;
    stop = std::clamp<std::ptrdiff_t>(stop, 0, total);
    std::ptrdiff_t lo, hi;
    if (range >= 0) {
        lo = start;
        // Comparing with stop - start avoids adding a huge range to start. Both ends are tried, so
        // range 0 means the one start.
        hi = range > stop - start ? stop : start + range;
        if (lo > hi) return -1;
    } else {
        hi = std::min(start, stop);
        // A negative range searches backwards: start 5 and range -2 try 5, 4, 3, while range -9 is
        // cut off at 0.
        lo = range < -start ? 0 : start + range;
        if (lo > hi) return -1;
    }
    if (re.fastmap && !re.fastmap_valid) regex_compile_fastmap(re);
    matcher<Text> m(re, t, total, stop, step_budget(re, stop - lo));
    // With this anchor position 0 is the one start worth trying. run() gives a length, but a
    // search reports the position, hence 0.
    if (re.anchor == 2) {
        if (lo > 0) return -1;
        const std::ptrdiff_t r = m.run(0, regs);
        return r >= 0 ? 0 : r;
    }
    const bool any_start = re.can_be_empty == 1;
    auto candidate = [&](std::ptrdiff_t pos) {
        if (re.anchor == 1 && pos > 0 && t.at(pos - 1) != '\n') return false;
        if (any_start) return true;
        // At stop there is no character to look up, so a start there is worth trying only if the
        // pattern can match empty text.
        return pos < stop ? re.skip[t.at(pos)] != 0 : re.can_be_empty != 0;
    };

    if (range < 0) {
        for (std::ptrdiff_t pos = hi; pos >= lo; --pos) {
            if (!candidate(pos)) continue;
            const std::ptrdiff_t r = m.run(pos, regs);
            if (r >= 0) return pos;
            if (r == overflow) return overflow;
        }
        return -1;
    }

    // The one byte that can start a match, when there is only one.
    int only = -1;
    if (!any_start && re.can_be_empty == 0) {
        for (unsigned c = 0; c < 256; ++c) {
            if (!re.skip[c]) continue;
            if (only != -1) {
                only = -2;
                break;
            }
            only = static_cast<int>(c);
        }
    }
    const std::ptrdiff_t plen = static_cast<std::ptrdiff_t>(re.prefix.size());
    std::ptrdiff_t pos = lo;
    while (pos <= hi) {
        if constexpr (Text::flat) {
            if (re.anchor == 1) {
                if (pos > 0 && t.p[pos - 1] != '\n') {
                    // The window leaves out position hi, because a newline there would give a
                    // start at hi + 1, beyond the range.
                    const void* q = std::memchr(t.p + pos, '\n',
                                                static_cast<std::size_t>(std::min(hi, stop) - pos));
                    if (!q) return -1;
                    pos = static_cast<const unsigned char*>(q) - t.p + 1;
                    continue;
                }
            } else if (plen > 0) {
                pos = find_literal(t.p, pos, std::min(hi, stop - plen), re.prefix, re.prefix_rare);
                if (pos < 0) return -1;
            } else if (only >= 0) {
                const void* q = std::memchr(t.p + pos, only,
                                            static_cast<std::size_t>(std::min(hi + 1, stop) - pos));
                if (!q) return -1;
                pos = static_cast<const unsigned char*>(q) - t.p;
            } else if (!any_start) {
                // When hi equals stop the loop can end at stop, which is still a valid start for a
                // pattern that can match empty text.
                const std::ptrdiff_t end = std::min(hi + 1, stop);
                while (pos < end && !re.skip[t.p[pos]]) ++pos;
                if (pos > hi) return -1;
                if (pos == stop && !re.can_be_empty) return -1;
            }
        }
        if (candidate(pos)) {
            const std::ptrdiff_t r = m.run(pos, regs);
            if (r >= 0) return pos;
            if (r == overflow) return overflow;
            // The scan starts 3 bytes past leading_repeat, at the character instruction behind the
            // 4-byte head, so the field is one more than the offset of op_repeat and 0 is free to
            // mean none. For "a*b" on "aaac" the run from 0 ends at 3 and the search goes on at 4:
            // beginning at 3 with no repetition would retry a continuation that has already
            // failed.
            if (re.leading_repeat) {
                // The repetition could have begun here as well as anywhere
                // later in the run it takes, and nothing that follows it
                // looks back: the whole run fails.
                pos = m.scan(re.code.data() + re.leading_repeat + 3, pos) + 1;
                continue;
            }
        }
        ++pos;
    }
    return -1;
}

// Calls f with the one-block form whenever either part is empty, so the fast paths apply, and with
// the split form otherwise. f is instantiated for both types and has to return the same type for
// each. Positions count through text1 and on into text2.
template <class F>
std::ptrdiff_t with_text(std::string_view text1, std::string_view text2, F&& f) {
    auto bytes = [](std::string_view s) {
        return reinterpret_cast<const unsigned char*>(s.data());
    };
    const std::ptrdiff_t total = static_cast<std::ptrdiff_t>(text1.size() + text2.size());
    if (text2.empty()) return f(flat_text{bytes(text1)}, total);
    if (text1.empty()) return f(flat_text{bytes(text2)}, total);
    return f(split_text{bytes(text1), static_cast<std::ptrdiff_t>(text1.size()), bytes(text2)},
             total);
}

}  // namespace

// Tries the one start `pos` and returns the length of the match, while the search functions return
// its position; both give -1 for no match and -2 for overflow. regs may be null.
std::ptrdiff_t regex_match_split(const compiled_regex& re, std::string_view text1,
                                 std::string_view text2, std::ptrdiff_t pos, regex_registers* regs,
                                 std::ptrdiff_t stop) {
    return with_text(text1, text2, [&](auto t, std::ptrdiff_t total) -> std::ptrdiff_t {
        stop = std::clamp<std::ptrdiff_t>(stop, 0, total);
        if (re.code.empty() || pos < 0 || pos > stop) return -1;
        matcher<decltype(t)> m(re, t, total, stop, step_budget(re, stop - pos));
        return m.run(pos, regs);
    });
}

std::ptrdiff_t regex_match(const compiled_regex& re, std::string_view text, std::ptrdiff_t pos,
                           regex_registers* regs) {
    return regex_match_split(re, text, {}, pos, regs, static_cast<std::ptrdiff_t>(text.size()));
}

// re is not const because a search may build the fastmap on first use. `stop` limits what a match
// may take, `range` where it may begin.
std::ptrdiff_t regex_search_split(compiled_regex& re, std::string_view text1,
                                  std::string_view text2, std::ptrdiff_t start,
                                  std::ptrdiff_t range, regex_registers* regs,
                                  std::ptrdiff_t stop) {
    return with_text(text1, text2, [&](auto t, std::ptrdiff_t total) {
        return search(re, t, total, start, range, regs, stop);
    });
}

std::ptrdiff_t regex_search(compiled_regex& re, std::string_view text, std::ptrdiff_t start,
                            std::ptrdiff_t range, regex_registers* regs) {
    return regex_search_split(re, text, {}, start, range, regs,
                              static_cast<std::ptrdiff_t>(text.size()));
}
