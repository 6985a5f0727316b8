/*
 * Evaluates conditions such as "$a > 3 && !$b" to a number, and also watches the variables a
 * condition names or sets one to make it true or false. In the Evaluator, next() turns text into
 * tokens and expands variables, while parse() combines operands on a value stack, guided by the
 * grammar table. run() accepts the outcome only when exactly one value is left and the text is
 * used up. dyncond_watch and dyncond_toggle scan the text themselves and do not evaluate it.
 */
#include "shell/dyncond.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>
#include <string>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "shell/cmdline.h"
#include "shell/expand.h"
#include "shell/msgout.h"

namespace {

// Operators of one character use its code as their value, so next() can store the character
// directly. The others are numbered 0 to 6, below all of those codes.
enum Token : int {
    AND = 0,
    OR = 1,
    EQ = 2,
    NE = 3,
    WORD = 4,
    END = 5,
    ERROR = 6,
    LPAREN = '(',
    RPAREN = ')',
    LESS = '<',
    GREATER = '>',
    NOT = '!',
};

enum class Action { operand, group, negate, compare, short_circuit, stop };

struct GrammarRow {
    int token;
    int level;  // a lower level binds tighter
    Action action;
};

// Searched from the top for the current token; a token without a row (")",
// an error) stops like the end.
constexpr GrammarRow grammar[] = {
    {WORD, 0, Action::operand}, {LPAREN, 1, Action::group},      {NOT, 2, Action::negate},
    {LESS, 3, Action::compare}, {GREATER, 3, Action::compare},   {EQ, 4, Action::compare},
    {NE, 4, Action::compare},   {AND, 5, Action::short_circuit}, {OR, 6, Action::short_circuit},
    {END, 101, Action::stop},
};
// Above every operator's level, so a frame opened with it, for the whole text or a parenthesis,
// turns no operator away.
constexpr int top_level = 100;

// The END row must stay last: it matches whatever the rows before it did not, and a row placed
// after it would never be found.
const GrammarRow& row_of(int token) {
    for (const GrammarRow& row : grammar)
        if (row.token == token || row.token == END) return row;
    return grammar[std::size(grammar) - 1];
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_name_char(char c) {
    return is_alnum(c) || c == '_';
}
// Printable ASCII that is neither a letter nor a digit.
bool is_punct(char c) {
    return c > ' ' && c < 0x7f && !is_alnum(c);
}

// Digits to a number, held at the ends of the 64-bit range.
int64_t digits_to_number(std::string_view digits, bool negative) {
    int64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        const int d = c - '0';
        // Tested before multiplying, so n * 10 + d cannot overflow. The digits of
        // 9223372036854775808 stop here at the final 8; with a minus sign that gives INT64_MIN,
        // which is the exact value.
        if (n > (INT64_MAX - d) / 10) return negative ? INT64_MIN : INT64_MAX;
        n = n * 10 + d;
    }
    return negative ? -n : n;
}

// is_string says which of the other two members counts. A default Value is the number 0.
struct Value {
    bool is_string = false;
    int64_t number = 0;
    std::string text;
};

// An optional "-" and at least one digit, nothing else, is a number.
// The word is taken over.
Value value_of_word(std::string& word) {
    // "12" and "-5" become numbers; "-", "+5" and "1a" stay strings. A negative number comes from
    // a variable's value, since read_word stops at a "-" written in the condition.
    Value v;
    const std::string_view w = word;
    const bool negative = w.starts_with('-');
    const std::string_view digits = w.substr(negative ? 1 : 0);
    const bool number =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (number) {
        v.number = digits_to_number(digits, negative);
    } else {
        v.is_string = true;
        v.text = std::move(word);
    }
    return v;
}

// A string's leading decimal number, as atoi reads it.
int64_t leading_number(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && is_blank(s[i])) ++i;
    bool negative = false;
    // The sign is consumed whether it is "-" or "+": "-12ab" gives -12. Text without leading
    // digits gives 0 and so counts as false.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    return digits_to_number(s.substr(i), negative);
}

std::string text_of(const Value& v) {
    return v.is_string ? v.text : std::to_string(v.number);
}

// Two numbers compare by value, so 9 < 10 holds. As soon as one side is a string, both compare as
// text: 10 against "9a" is less, because "1" sorts before "9".
bool compare(int op, const Value& left, const Value& right) {
    int order;
    if (!left.is_string && !right.is_string) {
        order = left.number < right.number ? -1 : left.number > right.number ? 1 : 0;
    } else {
        order = text_of(left).compare(text_of(right));
    }
    switch (op) {
        case LESS:
            return order < 0;
        case GREATER:
            return order > 0;
        case EQ:
            return order == 0;
        default:
            return order != 0;
    }
}

void print_line(const std::string& text) {
    print("%s\n", text.c_str());
}

// Good for one run, since the position is never set back. It only views the condition, whose text
// has to outlive it.
class Evaluator {
public:
    explicit Evaluator(std::string_view text) : text_(text) {}

    // next() must come first, because parse() expects a token to be loaded. "1 2" leaves two
    // values and reports 26801 with the count 2; an empty condition reports it with 0. "1 )"
    // leaves one value but stops at the parenthesis, which gives 26802.
    std::optional<int64_t> run() {
        next();
        parse();
        if (values_.size() == 1 && token_ == END) return truth(pop());
        if (values_.size() == 1)
            print_line(CATMSG(26802));
        else
            print_line(str_format(CATMSG(26801),
                                  static_cast<int>(std::min<size_t>(values_.size(), INT_MAX))));
        return std::nullopt;
    }

private:
    // Where a level goes on once the level it opened has ended.
    enum class Resume { none, group, negate, compare, taken, skipped };
    // op remembers the operator, because token_ has moved on by the time the right side is
    // finished.
    struct Frame {
        int level;
        Resume resume = Resume::none;
        int op = 0;
    };

    // The levels of the grammar are walked with a stack of frames on the
    // heap, one for each level in progress, as a recursive descent would
    // keep them on the C stack.
    void parse() {
        // Each turn first finishes what the top frame was waiting for, then acts on the current
        // token: it takes an operand, opens a level or ends one. For "1 < 2 && 0" the right side
        // of "<" has level 2, so "&&" at level 5 ends it; the comparison leaves 1, "&&" removes
        // that, and the right side leaves 0 as the result.
        std::vector<Frame> frames{{top_level}};
        while (!frames.empty()) {
            const size_t at = frames.size() - 1;
            // Valid only until frames changes. That is why the push is the last step of a turn and
            // the reference is taken anew each time.
            Frame& f = frames[at];
            switch (f.resume) {
                case Resume::none:
                case Resume::taken:
                    break;
                case Resume::group:
                    if (token_ != RPAREN) {
                        frames.pop_back();
                        continue;
                    }
                    next();
                    break;
                case Resume::negate:
                    push_number(truth(pop()) == 0 ? 1 : 0);
                    break;
                case Resume::compare: {
                    // The right operand was pushed last and so comes off first; swapping the two
                    // would reverse "<" and ">".
                    Value right = pop();
                    Value left = pop();
                    push_number(compare(f.op, left, right) ? 1 : 0);
                    break;
                }
                case Resume::skipped:
                    // The right side was parsed only to get past it. Its value is dropped for the
                    // fixed result, 0 for "&&" and 1 for "||". A side that was taken keeps its own
                    // value instead, so "1 && 5" gives 5.
                    --skip_;
                    (void)pop();
                    push_number(f.op == AND ? 0 : 1);
                    break;
            }
            // The frame now goes on like a fresh level; without the reset the finished step would
            // run again on the next turn.
            f.resume = Resume::none;

            const GrammarRow& row = row_of(token_);
            int child = -1;
            switch (row.action) {
                case Action::stop:
                    frames.pop_back();
                    continue;
                case Action::operand:
                    values_.push_back(value_of_word(word_));
                    next();
                    continue;
                case Action::group:
                    f.resume = Resume::group;
                    child = top_level;
                    next();
                    break;
                case Action::negate:
                    f.resume = Resume::negate;
                    // Comparisons have levels above 2 and end this child, so "!$a == 1" means
                    // "(!$a) == 1".
                    child = 2;
                    next();
                    break;
                case Action::compare:
                    // An operator that binds looser than this level allows belongs to a frame
                    // further down the stack. The token is left in place for it.
                    if (row.level > f.level) {
                        frames.pop_back();
                        continue;
                    }
                    f.resume = Resume::compare;
                    f.op = token_;
                    // One below the operator's own level, so comparisons of equal rank group from
                    // the left: "3 > 2 > 1" becomes "1 > 1" and gives 0.
                    child = row.level - 1;
                    next();
                    break;
                case Action::short_circuit: {
                    if (row.level > f.level) {
                        frames.pop_back();
                        continue;
                    }
                    const int64_t left = truth(pop());
                    const bool taken = token_ == AND ? left != 0 : left == 0;
                    f.resume = taken ? Resume::taken : Resume::skipped;
                    f.op = token_;
                    // The operator's own level, so a chain groups to the right: in "0 && $a && $b"
                    // everything after the first "&&" is one right side and is skipped as a whole.
                    child = row.level;
                    // Must come before next(), which reads the first word of the right side and
                    // would otherwise expand it.
                    if (!taken) ++skip_;
                    next();
                    break;
                }
            }
            frames.push_back({child});
        }
    }

    void push_number(int64_t n) {
        Value v;
        v.number = n;
        values_.push_back(std::move(v));
    }

    // An empty stack gives 0.
    Value pop() {
        if (values_.empty()) return {};
        Value v = std::move(values_.back());
        values_.pop_back();
        return v;
    }

    static int64_t truth(const Value& v) { return v.is_string ? leading_number(v.text) : v.number; }

    void next() {
        word_.clear();
        const size_t len = text_.size();
        while (pos_ < len && is_blank(text_[pos_])) ++pos_;
        if (pos_ >= len) {
            token_ = END;
            return;
        }
        const char c = text_[pos_];
        // The NUL used at the end of the text matches no second operator character, so a final "!"
        // is read as NOT.
        const char after = pos_ + 1 < len ? text_[pos_ + 1] : '\0';
        if (c == '(' || c == ')' || c == '<' || c == '>') {
            token_ = static_cast<unsigned char>(c);
            ++pos_;
        } else if (c == '!') {
            token_ = after == '=' ? NE : NOT;
            pos_ += after == '=' ? 2 : 1;
        } else if ((c == '&' || c == '|' || c == '=') && after == c) {
            token_ = c == '&' ? AND : c == '|' ? OR : EQ;
            pos_ += 2;
        } else {
            // A single "&", "|" or "=" also gets here and becomes ERROR, so "a = b" stops after
            // one value and reports 26802.
            read_word();
        }
    }

    // Collects the word as written first and expands it afterwards, so a skipped side is still
    // split into tokens correctly. Blanks and ASCII punctuation other than "_" after a "$" end a
    // word.
    void read_word() {
        const size_t len = text_.size();
        std::string raw;
        while (pos_ < len) {
            const char c = text_[pos_];
            if (is_blank(c)) break;
            if (c != '$') {
                if (is_punct(c)) break;
                raw += c;
                ++pos_;
                continue;
            }
            // A reference: "$", an optional "?", the name and one modifier.
            raw += text_[pos_++];
            if (pos_ < len && text_[pos_] == '?') raw += text_[pos_++];
            while (pos_ < len && is_name_char(text_[pos_])) raw += text_[pos_++];
            if (pos_ < len && text_[pos_] == ':') {
                if (pos_ + 1 < len && text_[pos_ + 1] == '(') {
                    // Taken whole up to the ")", because the text inside may hold blanks or
                    // punctuation that would end the word. Without a ")" it runs to the end of the
                    // condition.
                    size_t close = text_.find(')', pos_);
                    size_t end = close == std::string_view::npos ? len : close + 1;
                    raw.append(text_, pos_, end - pos_);
                    pos_ = end;
                } else {
                    raw.append(text_, pos_, 2);
                    // append stops at the end of the text by itself, but the position has to be
                    // held there explicitly when ":" is the last character.
                    pos_ = std::min(pos_ + 2, len);
                }
            }
        }
        if (raw.empty()) {
            // The position has not moved, which does no harm because ERROR has no grammar row and
            // makes every open level stop.
            token_ = ERROR;
            return;
        }
        token_ = WORD;
        // Only a word that begins with "$" is expanded, and none on a skipped side, so "$?x && $x"
        // does not touch x when the left side is 0.
        if (skip_ > 0 || raw[0] != '$') {
            word_ = std::move(raw);
            return;
        }
        // Adjacent references join into one operand: "$a$b" with the values 1 and 2 gives the
        // number 12. Values are not split into tokens again, so a variable holding "1 && 0" is a
        // single string.
        for (size_t i = 0; i < raw.size();) {
            if (raw[i] != '$') {
                word_ += raw[i++];
                continue;
            }
            std::optional<VarRef> ref = expand_variable(raw, i);
            if (!ref) {
                token_ = ERROR;
                word_.clear();
                return;
            }
            word_ += ref->value;
            i = ref->end;
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    // The number of skipped right sides now open. It is a count and not a flag because they can
    // nest, and expansion may resume only when the outermost has ended.
    int skip_ = 0;
    int token_ = END;
    std::string word_;
    std::vector<Value> values_;
};

}  // namespace

std::optional<int64_t> dyncond_eval(std::string_view condition) {
    return Evaluator(condition).run();
}

// The registrations last exactly as long as the watch, so dropping it is enough to end them.
DyncondWatch::~DyncondWatch() {
    for (callback_record* r : callbacks) remove_callback(r);
}

// Registers fn for each variable reference in the condition. All names are collected and checked
// before the first registration, so a null result leaves nothing registered. A condition without
// "$" gives a watch with no callbacks, not null. A variable named twice is registered twice.
std::unique_ptr<DyncondWatch> dyncond_watch(std::string_view condition, callback_fn fn,
                                            void* data) {
    constexpr size_t too_many = 10;
    std::vector<std::string> names;
    for (size_t i = 0; i < condition.size(); ++i) {
        if (condition[i] != '$') continue;
        size_t p = i + 1;
        if (p < condition.size() && condition[p] == '?') ++p;
        if (p >= condition.size() ||
            !(std::isalpha(static_cast<unsigned char>(condition[p])) || condition[p] == '_'))
            return nullptr;
        size_t end = p;
        while (end < condition.size() && is_name_char(condition[end])) ++end;
        names.emplace_back(condition.substr(p, end - p));
        // Refuses at the tenth reference, so nine is the most a watch can have. Repeated names
        // count each time.
        if (names.size() >= too_many) return nullptr;
        // The loop's increment then lands on the first character after the name, which may be the
        // "$" of the next reference.
        i = end - 1;
    }
    auto watch = std::make_unique<DyncondWatch>();
    watch->text = std::string(condition);
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        watch->callbacks.push_back(add_callback(it->c_str(), CB_VARIABLE, fn, data));
    return watch;
}

void dyncond_free(std::unique_ptr<DyncondWatch> watch) {
    watch.reset();
}

// Builds a set command that gives the condition the wanted state. With state 1, "$x" runs "builtin
// set x=1" and "!$?x" runs "builtin unset x"; with state 0, "$?x:(w)" runs "builtin set x -= w". A
// condition it cannot handle gives 0 without running a command.
int dyncond_toggle(std::string_view condition, int state) {
    bool on = state != 0;
    size_t p = 0;
    if (p < condition.size() && condition[p] == '!') {
        // Making a negated condition true means making the rest of it false.
        on = !on;
        ++p;
    }
    if (p >= condition.size() || condition[p] != '$') return 0;
    ++p;
    const bool test = p < condition.size() && condition[p] == '?';
    if (test) ++p;
    const size_t name_end = [&] {
        size_t e = p;
        while (e < condition.size() && is_name_char(condition[e])) ++e;
        return e;
    }();
    if (name_end == p) return 0;
    // Holds only letters, digits and "_", as does the word taken from the parentheses below, so
    // each enters the command line as a single word.
    const std::string name(condition.substr(p, name_end - p));
    std::string command;
    if (condition.substr(name_end).starts_with(":(")) {
        size_t w = name_end + 2, e = w;
        while (e < condition.size() && is_name_char(condition[e])) ++e;
        // The form with a word needs the "?", at least one name character and a ")" right after
        // the word; "$x:(w)" and "$?x:()" are turned down.
        if (!test || e == w || e >= condition.size() || condition[e] != ')') return 0;
        command = "builtin set " + name + (on ? " += " : " -= ") +
                  std::string(condition.substr(w, e - w));
    } else if (test) {
        command = std::string("builtin ") + (on ? "" : "un") + "set " + name;
    } else {
        command = "builtin set " + name + "=" + (on ? "1" : "0");
    }
    return cmd_line(command, nullptr);
}
