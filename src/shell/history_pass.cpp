#include "shell/history_pass.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "shell/engine_state.h"
#include "shell/history.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/regex_subst.h"
#include "shell/vartab.h"

namespace {

bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Characters that can begin a message list, and those that can stand in one
// before such a character.
bool begins_list(char c) {
    return is_digit(c) || std::string_view("{}*$^.").find(c) != std::string_view::npos;
}
bool inside_list(char c) {
    return is_digit(c) || std::string_view("{}-^./ \t").find(c) != std::string_view::npos;
}
bool continues_list(char c) {
    return is_digit(c) || std::string_view("-,${}.").find(c) != std::string_view::npos;
}

// Reads a run of digits at `p` (saturating); `p` moves past it.
size_t read_number(std::string_view s, size_t& p, size_t end) {
    constexpr size_t cap = std::numeric_limits<size_t>::max() / 10 - 10;
    size_t n = 0;
    while (p < end && is_digit(s[p])) {
        if (n < cap) n = n * 10 + static_cast<size_t>(s[p] - '0');
        ++p;
    }
    return n;
}

// The next position, at or after a given one, of a character of a set.
// The last answer is remembered: asked at positions that only grow, as a
// line read from left to right asks, it reads each character once, even
// when references that fail are kept and the line is read on after them.
class NextOf {
public:
    NextOf(std::string_view line, bool (*member)(char)) : line_(line), member_(member) {}

    // The position, or npos when there is none.
    size_t find(size_t from) {
        if (!known_ || from < from_ || (at_ != std::string_view::npos && from > at_)) {
            size_t p = from;
            while (p < line_.size() && !member_(line_[p])) ++p;
            at_ = p < line_.size() ? p : std::string_view::npos;
            from_ = from;
            known_ = true;
        }
        return at_;
    }

private:
    std::string_view line_;
    bool (*member_)(char);
    bool known_ = false;
    size_t from_ = 0;
    size_t at_ = 0;
};

// What the references of one line share: their line and its scanners.
struct LineScan {
    explicit LineScan(std::string_view l)
        : line(l),
          braces(l, [](char c) { return c == '}'; }),
          questions(l, [](char c) { return c == '?'; }),
          word_ends(l, [](char c) { return c == ':' || is_space(c); }) {}
    std::string_view line;
    NextOf braces;     // the "}" that closes "!{"
    NextOf questions;  // the "?" that closes "!?text"
    NextOf word_ends;  // the end of the text of "!text"
};

// One reference being expanded.
class Reference {
public:
    Reference(LineScan& scan, const strvec* previous, bool quiet, DataRanges* marks = nullptr)
        : scan_(scan), line_(scan.line), previous_(previous), quiet_(quiet), marks_(marks) {}

    // Expands the reference at `pos`, not reading at or beyond `end`.  The
    // data words it inserts are marked in `marks_` (when given).
    std::optional<size_t> expand(size_t pos, size_t end, std::string& out);

private:
    // Shows the error of the reference (a catalogue text, or a text without
    // its line end) unless quiet; returns false, for failing at once.
    bool fail(const char* text) {
        if (!quiet_) print("%s", text);
        return false;
    }
    bool fail_line(const std::string& text) {
        if (!quiet_) print("%s\n", text.c_str());
        return false;
    }
    bool event(size_t& p, size_t end);
    bool numbered(size_t number);
    bool selection(size_t& p, size_t end);
    bool substitute(size_t& p, size_t end);

    // The event's words, borrowed from the history or the caller until a
    // modifier changes them: then they are a copy of the reference's own.
    strvec& own_words() {
        if (words_ != &own_) {
            own_ = *words_;
            words_ = &own_;
        }
        return own_;
    }

    LineScan& scan_;
    std::string_view line_;
    const strvec* previous_;
    bool quiet_;
    DataRanges* marks_;
    const strvec* words_ = nullptr;
    strvec own_;
    size_t lo_ = 0, hi_ = 0;  // the words selected, [lo_, hi_)
    bool selected_ = false;
};

bool Reference::numbered(size_t number) {
    const size_t counter = history_counter();
    if (number < 1) return fail(CATMSG(26935));
    if (number > counter) {
        if (!quiet_) print(CATMSG(26936), number, CATMSG(26937));
        return false;
    }
    // In script input the history is never consulted.
    if (ov_engine().engine_flags & EF_SCRIPT_INPUT) return false;
    const HistoryEntry* e = history_entry(number);
    if (!e || counter - number >= history_size()) {
        if (!quiet_) print(CATMSG(26936), number, CATMSG(26938));
        return false;
    }
    words_ = &e->words;
    return true;
}

// The event: which line the reference names.
bool Reference::event(size_t& p, size_t end) {
    const char c = p < end ? line_[p] : '\0';
    bool last = false;
    if (c == '!') {
        last = true;
        ++p;
    } else if (c == ':' || c == '$' || c == '*' || p == end) {
        last = true;
    } else if (is_digit(c) || (c == '-' && p + 1 < end && is_digit(line_[p + 1]))) {
        const bool back = c == '-';
        if (back) ++p;
        size_t n = read_number(line_, p, end);
        if (back) {
            const size_t counter = history_counter();
            n = n <= counter ? counter - n + 1 : 0;
        }
        return numbered(n);
    } else {
        // A search.  In script input none is made.
        const bool pattern = c == '?';
        std::string_view text;
        if (pattern) {
            const size_t from = p + 1;
            size_t close = scan_.questions.find(from);
            if (close == std::string_view::npos || close > end) close = end;
            text = line_.substr(from, close - from);
            p = close < end ? close + 1 : end;
        } else {
            const size_t from = p;
            p = std::min(scan_.word_ends.find(from), end);
            text = line_.substr(from, p - from);
        }
        if (ov_engine().engine_flags & EF_SCRIPT_INPUT) return false;
        if (text.empty()) {
            last = true;
        } else {
            HistorySearch found = history_search(text, pattern);
            if (found.result == HistorySearch::outcome::error) return fail_line(found.error);
            if (found.result == HistorySearch::outcome::none) {
                if (!quiet_) print(CATMSG(26944), std::string(text).c_str());
                return false;
            }
            return numbered(found.number);
        }
    }
    if (!last) return false;
    if (!previous_ || previous_->empty()) return fail(CATMSG(26934));
    words_ = previous_;
    return true;
}

// A word selection at `p` ("*", "$", or after ":" a number or range).
bool Reference::selection(size_t& p, size_t end) {
    if (selected_) return fail(CATMSG(26939));
    selected_ = true;
    const size_t n = words_->size();
    if (n == 0) return fail(CATMSG(26939));
    const char c = line_[p];
    if (c == '*') {
        ++p;
        lo_ = 1;
        hi_ = n;
        if (n == 1) lo_ = hi_ = 0;  // nothing, for a line of one word
        return true;
    }
    if (c == '$') {
        ++p;
        lo_ = n - 1;
        hi_ = n;
        return true;
    }
    size_t first = 0;
    size_t last = 0;
    if (c != '-') first = read_number(line_, p, end);
    if (p < end && line_[p] == '-') {
        ++p;
        if (p < end && is_digit(line_[p])) {
            last = read_number(line_, p, end);
        } else {
            // "n-": up to the second-to-last word.
            if (n < 2) return fail(CATMSG(26939));
            last = n - 2;
        }
    } else {
        last = first;
    }
    if (first >= n || last >= n || last < first) return fail(CATMSG(26939));
    lo_ = first;
    hi_ = last + 1;
    return true;
}

// ":s" with its delimiter at `p`: "dold dnew d", the last delimiter (and at
// the end the one after old) optional.
bool Reference::substitute(size_t& p, size_t end) {
    if (p >= end) return fail(CATMSG(26939));
    const char delim = line_[p++];
    std::string_view rest = line_.substr(0, end);
    size_t mid = rest.find(delim, p);
    if (mid == std::string_view::npos) mid = end;
    const std::string_view old = rest.substr(p, mid - p);
    std::string_view replacement;
    p = mid;
    if (mid < end) {
        size_t close = rest.find(delim, mid + 1);
        if (close == std::string_view::npos) close = end;
        replacement = rest.substr(mid + 1, close - mid - 1);
        p = close < end ? close + 1 : end;
    }
    const size_t first = selected_ ? lo_ : 0;
    const size_t last = selected_ ? hi_ : words_->size();
    SubstResult r = regex_subst(own_words(), first, last, old, replacement);
    if (r.outcome == subst_outcome::error) return fail_line(r.error);
    if (r.outcome == subst_outcome::no_match) {
        if (!quiet_) print(CATMSG(26944), std::string(old).c_str());
        return false;
    }
    return true;
}

std::optional<size_t> Reference::expand(size_t pos, size_t end, std::string& out) {
    size_t p = pos;
    const bool braced = p < end && line_[p] == '{';
    if (braced) {
        const size_t close = scan_.braces.find(p + 1);
        if (close == std::string_view::npos || close >= end) {
            (void)fail(CATMSG(26933));
            return std::nullopt;
        }
        end = close;
        ++p;
    }
    if (!event(p, end)) return std::nullopt;

    const size_t after_event = p;
    while (p < end) {
        const char c = line_[p];
        if ((c == '*' || c == '$') && p == after_event) {
            if (!selection(p, end)) return std::nullopt;
            continue;
        }
        if (c != ':' || p + 1 >= end) break;
        const char d = line_[p + 1];
        if (is_digit(d) || d == '-' || d == '*' || d == '$') {
            ++p;
            if (!selection(p, end)) return std::nullopt;
        } else if (d == 'p') {
            history_set_print_only();
            p += 2;
        } else if (d == 's') {
            p += 2;
            if (!substitute(p, end)) return std::nullopt;
        } else {
            break;  // not a modifier: the reference ends before the ":"
        }
    }
    if (braced) {
        if (p != end) {
            (void)fail(CATMSG(26939));
            return std::nullopt;
        }
        p = end + 1;
    }

    const size_t lo = selected_ ? lo_ : 0;
    const size_t hi = selected_ ? hi_ : words_->size();
    const bool trace = ov_engine().debug_level > 3;
    std::string traced;
    for (size_t i = lo; i < hi; ++i) {
        if (i > lo) out += ' ';
        const size_t at = out.size();
        out += (*words_)[i];
        const Word& w = (*words_)[i];
        if (marks_ && is_data(w)) marks_->emplace_back(at + std::min(w.data_at, w.size()), out.size());
        if (trace) traced += (*words_)[i] + " ";
    }
    if (trace) debug_print("history expanding from %s\n", traced.c_str());
    return p;
}

// The pass over a whole line.
class Pass {
public:
    Pass(std::string_view line, const strvec* previous, const DataRanges* data)
        : line_(line), previous_(previous), data_(data), scan_(line) {
        const EngineState& st = ov_engine();
        refs_on_ = get_var(var_name("ignore_bang")) == nullptr;
        // Script input never consults the history, so a reference there is
        // kept as written: the operators "!=", "!~" and "! -e" of a script's
        // tests would otherwise reject their lines.
        lenient_ = (st.engine_flags & (EF_IN_LIST | EF_SCRIPT_INPUT)) ||
                   get_var(var_name("nonobang")) != nullptr;
    }

    std::optional<HistoryPassResult> run();

private:
    // At a "!" at `i`, inside text that ends at `end`: whether a reference
    // begins here.
    bool is_reference(size_t i, size_t end) const {
        if (!refs_on_ || i + 1 >= end) return false;
        const char next = line_[i + 1];
        return next != '\\' && !is_space(next);
    }
    // Expands the reference after the "!" at `i`; false when the line is
    // rejected.  On return `i` is the position after what was consumed.
    bool reference(size_t& i, size_t end);
    // Copies quoted text from the quote at `i` to its match at `close`.
    bool single_quoted(size_t& i, size_t close);
    void double_quoted(size_t& i, size_t close);

    // The first data range of the line that meets [from, to), or null; the
    // ranges are asked in ascending order.
    const std::pair<size_t, size_t>* in_data(size_t from, size_t to) {
        if (!data_) return nullptr;
        while (next_data_ < data_->size() && (*data_)[next_data_].second <= from) ++next_data_;
        if (next_data_ < data_->size() && (*data_)[next_data_].first < to)
            return &(*data_)[next_data_];
        return nullptr;
    }

    std::string_view line_;
    const strvec* previous_;
    const DataRanges* data_;
    size_t next_data_ = 0;
    LineScan scan_;
    bool refs_on_ = true;
    bool lenient_ = false;
    HistoryPassResult result_;
};

bool Pass::reference(size_t& i, size_t end) {
    std::string& out = result_.text;
    const size_t mark = out.size();
    Reference ref(scan_, previous_, lenient_, &result_.data);
    if (std::optional<size_t> after = ref.expand(i + 1, end, out)) {
        result_.changed = true;
        i = *after;
        return true;
    }
    if (!lenient_) return false;
    // Kept as typed: the "!" stays and copying goes on after it.
    out.resize(mark);
    out += '!';
    ++i;
    return true;
}

bool Pass::single_quoted(size_t& i, size_t close) {
    std::string& out = result_.text;
    out += line_[i++];
    while (i < close) {
        const char c = line_[i];
        if (c == '\\' && i + 1 < close && line_[i + 1] == '!') {
            out += '!';
            i += 2;
        } else if (c == '!' && is_reference(i, close)) {
            if (!reference(i, close)) return false;
        } else {
            out += c;
            ++i;
        }
    }
    out += line_[i++];
    return true;
}

void Pass::double_quoted(size_t& i, size_t close) {
    std::string& out = result_.text;
    out += line_[i++];
    while (i < close) {
        if (line_[i] == '\\' && i + 1 < close && line_[i + 1] == '!') ++i;
        out += line_[i++];
    }
    out += line_[i++];
}

std::optional<HistoryPassResult> Pass::run() {
    std::string& out = result_.text;
    out.reserve(line_.size() + 16);
    const size_t len = line_.size();
    size_t i = 0;
    size_t word_index = 0;  // words of the current command so far
    while (i < len) {
        while (i < len && is_space(line_[i])) ++i;
        if (i >= len) break;
        if (!out.empty()) out += ' ';
        if (line_[i] == ';' || line_[i] == '|') {
            out += line_[i++];
            word_index = 0;
            continue;
        }
        bool command_word = word_index == 0 && line_[i] != '$';
        char prev = '\0';  // the character before, within this word
        const size_t word_start = i;
        const size_t out_start = out.size();
        const size_t marks_before = result_.data.size();
        while (i < len) {
            const char c = line_[i];
            if (c == ' ' || c == '\t' || c == ';' || c == '|') break;
            if (c == '\\') {
                command_word = false;
                if (i + 1 < len) {
                    if (line_[i + 1] != '!') out += c;
                    out += line_[i + 1];
                    prev = line_[i + 1];
                    i += 2;
                } else {
                    out += c;
                    ++i;
                }
                continue;
            }
            if (c == '\'' || c == '"') {
                const size_t close = line_.find(c, i + 1);
                if (close != std::string_view::npos) {
                    if (c == '"')
                        double_quoted(i, close);
                    else if (!single_quoted(i, close))
                        return std::nullopt;
                    prev = c;
                    continue;
                }
                // A quote without its match is an ordinary character.
            }
            if (c == '!' && is_reference(i, len)) {
                if (!reference(i, len)) return std::nullopt;
                // What follows a reference, or a failed one kept as typed,
                // is not split off as a message list.
                command_word = false;
                continue;
            }
            if (command_word && begins_list(c) && prev != '\0' && !inside_list(prev)) {
                // A message list typed right after the command word.
                out += ' ';
                do {
                    out += line_[i++];
                } while (i < len && continues_list(line_[i]));
                command_word = false;
                prev = line_[i - 1];
                continue;
            }
            out += c;
            prev = c;
            ++i;
        }
        if (const auto* range = in_data(word_start, i)) {
            // A data word is one mark, whatever its text holds.  A word
            // copied as it stands keeps the user's own text before its data
            // out of the mark.
            result_.data.resize(marks_before);
            const bool as_it_stands = out.size() - out_start == i - word_start;
            const size_t own = as_it_stands && range->first > word_start ? range->first - word_start : 0;
            result_.data.emplace_back(out_start + own, out.size());
        }
        ++word_index;
    }
    return std::move(result_);
}

}  // namespace

std::optional<HistoryPassResult> history_pass(std::string_view line, const strvec* previous,
                                              const DataRanges* data) {
    return Pass(line, previous, data).run();
}

std::optional<size_t> history_ref(std::string_view line, size_t pos, std::string& out,
                                  const strvec* previous, bool quiet) {
    LineScan scan(line);
    return Reference(scan, previous, quiet).expand(pos, line.size(), out);
}
