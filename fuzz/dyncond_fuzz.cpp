// Evaluates arbitrary text as a dynamic condition, with a few variables
// set.  For texts without "$" short enough that recursion is safe, the
// value is held against a plain recursive evaluator written from the
// grammar: one function per level, as the language is described, where
// the evaluator under test keeps its levels on a heap stack.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_engine.h"
#include "shell/dyncond.h"
#include "shell/option_list.h"

namespace {

// Single-character tokens use their character code, so these values share one int with them; 0 to
// 6 stay clear of '!' (33) and '(' (40).
enum { AND, OR, EQ, NE, WORD, END, ERROR };

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The flag says which field counts: s for a string, n for a number.
struct V {
    bool str = false;
    int64_t n = 0;
    std::string s;
};

// Stops at the first non-digit, so "12abc" gives 12 and "abc" gives 0.
int64_t atoi64(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    int64_t n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Tested before multiplying, since signed overflow is undefined; 9223372036854775808
        // therefore saturates to INT64_MAX.
        if (n > (INT64_MAX - (s[i] - '0')) / 10) return neg ? INT64_MIN : INT64_MAX;
        n = n * 10 + (s[i] - '0');
    }
    return neg ? -n : n;
}

struct Reference {
    std::string_view t;
    size_t p = 0;
    int tok = END;
    std::string word;
    // One stack serves all nesting depths, so an operator inside parentheses can take an operand
    // pushed before them: "1 (< 2)" compares 1 with 2.
    std::vector<V> st;

    void next() {
        while (p < t.size() && blank(t[p])) ++p;
        if (p >= t.size()) {
            tok = END;
            return;
        }
        char c = t[p], d = p + 1 < t.size() ? t[p + 1] : 0;
        if (c == '(' || c == ')' || c == '<' || c == '>') {
            tok = c;
            ++p;
        } else if (c == '!' && d == '=') {
            tok = NE;
            p += 2;
        } else if (c == '!') {
            tok = '!';
            ++p;
        } else if (c == '&' && d == '&') {
            tok = AND;
            p += 2;
        } else if (c == '|' && d == '|') {
            tok = OR;
            p += 2;
        } else if (c == '=' && d == '=') {
            tok = EQ;
            p += 2;
        } else {
            word.clear();
            // Only blanks and ASCII punctuation end a word; control bytes that are not blanks, and
            // bytes from 0x7f up, belong to it.
            while (p < t.size() && !blank(t[p]) && !(t[p] > ' ' && t[p] < 0x7f && !alnum(t[p])))
                word += t[p++];
            // A lone "&" or "=" gives an empty word. The position does not advance on ERROR, and
            // parse returns on it at every level, so evaluation ends there.
            tok = word.empty() ? ERROR : WORD;
        }
    }
    // A missing operand reads as the number 0 instead of failing, so "!" alone yields 1.
    V pop() {
        if (st.empty()) return {};
        V v = st.back();
        st.pop_back();
        return v;
    }
    static int64_t truth(const V& v) { return v.str ? atoi64(v.s) : v.n; }
    void push(int64_t n) { st.push_back({false, n, {}}); }

    // Lower rows bind tighter. 101 covers ")", END and ERROR; it lies above the 100 used for a
    // full expression, so these tokens end any parse.
    int level_of(int k) {
        switch (k) {
            case WORD:
                return 0;
            case '(':
                return 1;
            case '!':
                return 2;
            case '<':
            case '>':
                return 3;
            case EQ:
            case NE:
                return 4;
            case AND:
                return 5;
            case OR:
                return 6;
            default:
                return 101;
        }
    }

    // Expects the lookahead already in tok, and leaves there the first token it did not consume.
    // Operands, "(" and "!" are taken whatever the level; a binary operator looser than the level
    // is left to the caller.
    void parse(int level) {
        for (;;) {
            const int k = tok;
            const int row = level_of(k);
            if (row == 101) return;
            if (k == WORD) {
                V v;
                const std::string_view digits =
                    std::string_view(word).substr(word[0] == '-' ? 1 : 0);
                if (!digits.empty() &&
                    digits.find_first_not_of("0123456789") == std::string::npos) {
                    v.n = atoi64(word);
                } else {
                    v.str = true;
                    v.s = word;
                }
                st.push_back(v);
                next();
            } else if (k == '(') {
                next();
                parse(100);
                // At END this return is no failure in itself: "(1" leaves one value and evaluates
                // to 1.
                if (tok != ')') return;
                next();
            } else if (k == '!') {
                next();
                parse(2);
                push(truth(pop()) == 0);
            } else if (k == AND || k == OR) {
                if (row > level) return;
                int64_t left = truth(pop());
                // When the left side does not decide, the right value stays as it is, so "2 && 3"
                // gives 3. Otherwise the right side is still parsed to consume its tokens, then
                // replaced by 0 or 1: "2 || 3" gives 1.
                bool take = k == AND ? left != 0 : left == 0;
                next();
                parse(row);
                if (!take) {
                    pop();
                    push(k == AND ? 0 : 1);
                }
            } else {
                if (row > level) return;
                next();
                // Parsing one row tighter makes comparisons group from the left: "3 > 2 > 1"
                // becomes 1 > 1, which is 0.
                parse(row - 1);
                V r = pop(), l = pop();
                int order;
                if (!l.str && !r.str)
                    order = l.n < r.n ? -1 : l.n > r.n;
                else {
                    // One string operand makes the comparison textual: "10 < 9" is 0, but "10 <
                    // 9a" is 1 because '1' sorts before '9'.
                    std::string a = l.str ? l.s : std::to_string(l.n);
                    std::string b = r.str ? r.s : std::to_string(r.n);
                    order = a.compare(b);
                }
                bool res = k == '<'   ? order < 0
                           : k == '>' ? order > 0
                           : k == EQ  ? order == 0
                                      : order != 0;
                push(res);
            }
        }
    }

    std::optional<int64_t> eval() {
        next();
        parse(100);
        // Two operands with no operator, as in "1 2", leave two values and so give no result.
        if (st.size() == 1 && tok == END) return truth(pop());
        return std::nullopt;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    option_list_add(OptionListId::set_options, "n", "12");
    option_list_add(OptionListId::set_options, "s", "abc");
    option_list_add(OptionListId::set_options, "m", "-5");
    option_list_add(OptionListId::set_options, "l", "a, b, c");
    option_list_add(OptionListId::set_options, "e", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Runs before the filter below, so long texts and those with "$" still exercise the evaluator,
    // only without a comparison.
    std::optional<int64_t> got = dyncond_eval(text);
    if (size > 2000 || text.find('$') != std::string_view::npos) return 0;
    Reference ref;
    ref.t = text;
    // Compares optionals, so both sides must also agree on which texts have no value.
    if (ref.eval() != got) __builtin_trap();
    return 0;
}
