#include "shell/arith.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/except.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "shell/cmdtab.h"
#include "shell/help.h"
#include "shell/msgout.h"

namespace {

// All arithmetic is done on the unsigned type, where wrapping is defined,
// and read back as signed (two's complement, as C++20 fixes it).
using u32 = uint32_t;

int32_t s(u32 v) {
    return static_cast<int32_t>(v);
}
u32 u(int32_t v) {
    return static_cast<u32>(v);
}

int32_t negate(int32_t a) {
    return s(0u - u(a));
}

int32_t power(int32_t a, int32_t b) {
    u32 result = 1;
    u32 base = u(a);
    for (u32 e = b > 0 ? u(b) : 0; e; e >>= 1) {
        if (e & 1) result *= base;
        base *= base;
    }
    return s(result);
}

// 34! and every larger factorial hold 2^32 as a factor, so from there on
// the wrapped product is 0 and the loop need not go further.
int32_t factorial(int32_t a) {
    u32 result = 1;
    for (int32_t i = 2; i <= a && i <= 34; ++i) result *= u(i);
    return s(result);
}

enum class Kind : uint8_t {
    plain,
    divide,
    remainder,
    logical_and,
    logical_or,
    conditional,
    postfix
};

using Operation = int32_t (*)(int32_t, int32_t);

struct OpRow {
    const char* symbol;
    bool right;  // right-associative (or, in the prefix table, prefix)
    uint8_t precedence;
    Operation apply;
    Kind kind = Kind::plain;
};

// clang-format off
constexpr OpRow prefix_ops[] = {
    {"~", true, 15, [](int32_t a, int32_t) -> int32_t { return ~a; }},
    {"!", true, 15, [](int32_t a, int32_t) -> int32_t { return a == 0; }},
    {"-", true, 15, [](int32_t a, int32_t) { return negate(a); }},
};

// The first row whose symbol matches is the operator, so a symbol comes
// before the shorter symbols it begins with ("!=" before the postfix "!").
// Division and remainder are called with a divisor other than 0; by -1 they
// are negation and 0, which keeps the smallest value from trapping.
constexpr OpRow infix_ops[] = {
    {"**", true,  14, power},
    {"*",  false, 13, [](int32_t a, int32_t b) { return s(u(a) * u(b)); }},
    {"/",  false, 13, [](int32_t a, int32_t b) { return b == -1 ? negate(a) : a / b; }, Kind::divide},
    {"%",  false, 13, [](int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }, Kind::remainder},
    {"+",  false, 12, [](int32_t a, int32_t b) { return s(u(a) + u(b)); }},
    {"-",  false, 12, [](int32_t a, int32_t b) { return s(u(a) - u(b)); }},
    {"<<", false, 11, [](int32_t a, int32_t b) { return (b & 0xff) >= 32 ? 0 : s(u(a) << (b & 0xff)); }},
    {">>", false, 11, [](int32_t a, int32_t b) { return a >> ((b & 0xff) >= 32 ? 31 : (b & 0xff)); }},
    {"<=", false, 10, [](int32_t a, int32_t b) -> int32_t { return a <= b; }},
    {">=", false, 10, [](int32_t a, int32_t b) -> int32_t { return a >= b; }},
    {"<",  false, 10, [](int32_t a, int32_t b) -> int32_t { return a < b; }},
    {">",  false, 10, [](int32_t a, int32_t b) -> int32_t { return a > b; }},
    {"==", false, 9,  [](int32_t a, int32_t b) -> int32_t { return a == b; }},
    {"!=", false, 9,  [](int32_t a, int32_t b) -> int32_t { return a != b; }},
    {"&&", false, 5,  [](int32_t a, int32_t b) -> int32_t { return a && b; }, Kind::logical_and},
    {"||", false, 4,  [](int32_t a, int32_t b) -> int32_t { return a || b; }, Kind::logical_or},
    {"&",  false, 8,  [](int32_t a, int32_t b) { return a & b; }},
    {"^",  false, 7,  [](int32_t a, int32_t b) { return a ^ b; }},
    {"|",  false, 6,  [](int32_t a, int32_t b) { return a | b; }},
    {"?",  true,  3,  nullptr, Kind::conditional},
    {",",  false, 1,  [](int32_t, int32_t b) { return b; }},
    {"!",  false, 16, [](int32_t a, int32_t) { return factorial(a); }, Kind::postfix},
};
// clang-format on

constexpr uint8_t prefix_precedence = 15;
constexpr uint8_t branch_precedence = 3;

bool is_blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

class Scanner {
public:
    explicit Scanner(std::string text) : text_(std::move(text)) {}

    // Blanks separate tokens and mean nothing else, so once skipped they
    // stay skipped; a failed match only gives back the symbol's characters.
    void skip_blanks() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    }
    bool at_end() {
        skip_blanks();
        return pos_ >= text_.size();
    }
    char current() const { return text_[pos_]; }

    bool match(std::string_view symbol) {
        skip_blanks();
        if (pos_ >= text_.size() || text_[pos_] != symbol[0]) return false;
        if (std::string_view(text_).substr(pos_, symbol.size()) != symbol) return false;
        pos_ += symbol.size();
        return true;
    }

    // The first row whose symbol matches, when it binds at least as tightly
    // as `min`; otherwise nothing is taken (later rows are not tried).
    template <size_t N>
    const OpRow* lookup(const OpRow (&rows)[N], int min) {
        for (const OpRow& row : rows) {
            if (!match(row.symbol)) continue;
            if (row.precedence >= min) return &row;
            pos_ -= std::strlen(row.symbol);
            return nullptr;
        }
        return nullptr;
    }

    // A number, or 0 with nothing taken.
    int32_t number() {
        skip_blanks();
        u32 value = 0;
        if (pos_ >= text_.size() || !is_digit(text_[pos_])) return 0;
        while (pos_ < text_.size() && is_digit(text_[pos_]))
            value = value * 10 + u32(text_[pos_++] - '0');
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
        }
        return s(value);
    }

private:
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    std::string text_;
    size_t pos_ = 0;
};

// What a frame does with the value of the sub-expression it waits for.
enum class Await : uint8_t {
    nothing,
    prefix_operand,
    parenthesised,
    right_operand,
    then_branch,
    else_branch
};

// One level of the precedence-climbing parse: an expression whose operators
// bind at least as tightly as `min`.
struct Frame {
    uint8_t min;
    bool compute;  // false on a side of &&, || or ?: that is not taken
    Await await = Await::nothing;
    const OpRow* op = nullptr;
    bool condition = false;
    int32_t value = 0;
    int32_t then_value = 0;
};

class Parser {
public:
    explicit Parser(std::string text) : in_(std::move(text)) {}

    ArithResult run() {
        frames_.push_back(Frame{0, true});
        bool primary = true;
        while (!frames_.empty()) {
            primary = primary ? parse_primary() : parse_operator();
            if (!result_.ok()) return fail();
        }
        if (!in_.at_end()) result_.error = str_format(CATMSG(26506), in_.current());
        return result_;
    }

private:
    // Starts an operand; true while the operand still needs its primary.
    bool parse_primary() {
        Frame& f = frames_.back();
        if (const OpRow* op = in_.lookup(prefix_ops, f.min)) {
            f.await = Await::prefix_operand;
            f.op = op;
            push(prefix_precedence, f.compute);
            return true;
        }
        if (in_.match("(")) {
            f.await = Await::parenthesised;
            push(0, f.compute);
            return true;
        }
        f.value = in_.number();
        return false;
    }

    // Takes the next operator of the frame; true when an operand follows.
    bool parse_operator() {
        Frame& f = frames_.back();
        const OpRow* op = in_.lookup(infix_ops, f.min);
        if (!op) return finish();
        switch (op->kind) {
            case Kind::postfix:
                if (f.compute) f.value = op->apply(f.value, 0);
                return false;
            case Kind::conditional:
                f.await = Await::then_branch;
                f.condition = f.value != 0;
                push(branch_precedence, f.compute && f.condition);
                return true;
            default:
                break;
        }
        bool skip = (op->kind == Kind::logical_and && f.value == 0) ||
                    (op->kind == Kind::logical_or && f.value != 0);
        f.await = Await::right_operand;
        f.op = op;
        push(op->right ? op->precedence : op->precedence + 1, f.compute && !skip);
        return true;
    }

    // The top frame's expression is complete: hands its value to the frame
    // that waits for it.  True when that frame goes on with a new operand.
    bool finish() {
        int32_t v = frames_.back().value;
        frames_.pop_back();
        if (frames_.empty()) {
            result_.value = v;
            return false;
        }
        Frame& f = frames_.back();
        switch (f.await) {
            case Await::prefix_operand:
                f.value = f.compute ? f.op->apply(v, 0) : 0;
                break;
            case Await::parenthesised:
                f.value = v;
                if (!in_.match(")"))
                    result_.error =
                        in_.at_end() ? CATMSG(26500) : str_format(CATMSG(26501), in_.current());
                break;
            case Await::right_operand:
                combine(f, v);
                break;
            case Await::then_branch:
                f.then_value = v;
                if (!in_.match(":")) {
                    result_.error =
                        in_.at_end() ? CATMSG(26502) : str_format(CATMSG(26503), in_.current());
                    break;
                }
                f.await = Await::else_branch;
                push(branch_precedence, f.compute && !f.condition);
                return true;
            case Await::else_branch:
                f.value = f.condition ? f.then_value : v;
                break;
            case Await::nothing:
                break;
        }
        f.await = Await::nothing;
        return false;
    }

    // A skipped right side of && or || leaves a value that does not count:
    // the left side alone decides those.
    void combine(Frame& f, int32_t right) {
        if (!f.compute) return;
        if ((f.op->kind == Kind::divide || f.op->kind == Kind::remainder) && right == 0) {
            f.value = 0;
            result_.error = f.op->kind == Kind::divide ? CATMSG(26504) : CATMSG(26505);
            return;
        }
        f.value = f.op->apply(f.value, right);
    }

    void push(int min, bool compute) {
        frames_.push_back(Frame{static_cast<uint8_t>(min), compute});
    }

    // Hands back the value the outermost expression had reached.  A prefix
    // operand and a parenthesised expression compute into the value of the
    // frame that waits for them; a right operand or a branch into its own.
    ArithResult fail() {
        for (size_t i = frames_.size(); i-- > 1;) {
            Await a = frames_[i - 1].await;
            if (a == Await::prefix_operand || a == Await::parenthesised)
                frames_[i - 1].value = frames_[i].value;
        }
        if (!frames_.empty()) result_.value = frames_.front().value;
        return result_;
    }

    Scanner in_;
    std::vector<Frame> frames_;
    ArithResult result_;
};

std::string join_words(std::span<const Word> words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) text += ' ';
        text += words[i];
    }
    return text;
}

// The variable store arith writes to, until the real one is installed.
bool env_settable(const char* name) {
    if (*name && !std::strchr(name, '=')) return true;
    error_message(MSG_WARNING, CATMSG(26507), "arith");
    return false;
}

int env_assign(const char* name, const char* value) {
    if (setenv(name, value, 1) != 0) except_RaiseErrno(errno, "setenv");
    return 0;
}

struct ArithState {
    ArithVarStore store{env_settable, env_assign};
};

ArithState& arith_state() {
    return ov_state<ArithState>();
}

// The value of a variable as a number: blanks, an optional sign and at
// least one digit, wrapping beyond 32 bits; nothing when it is not one.
std::optional<int32_t> leading_number(const char* text) {
    while (is_blank(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (*text < '0' || *text > '9') return std::nullopt;
    u32 value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + u32(*text - '0');
    return s(negative ? 0u - value : value);
}

// The words of the command from `first` on.
std::span<const Word> words_from(const strvec& argv, int argc, size_t first) {
    size_t n = std::min(argv.size(), static_cast<size_t>(std::max(argc, 0)));
    return std::span<const Word>(argv).subspan(std::min(first, n), n - std::min(first, n));
}

CommandEntry arith_rows[] = {
    {"arith", ov_arith, 0},
    {"calc", ov_calc, 0},
};

}  // namespace

ArithResult arith_eval(std::span<const Word> words) {
    try {
        return Parser(join_words(words)).run();
    } catch (const std::bad_alloc&) {
        except_RaiseErrno(ENOMEM, "arith_eval");
    }
}

int ov_calc(int argc, strvec& argv, msg_group*) {
    ArithResult r = arith_eval(words_from(argv, argc, 1));
    if (!r.ok()) print("%s: %s\n", argv[0].c_str(), r.error.c_str());
    print("%ld\n", static_cast<long>(r.value));
    return r.ok() ? 0 : -1;
}

int ov_arith(int argc, strvec& argv, msg_group*) {
    if (argc > 1 && argv[1] == "-?") return print_help(0, argv[0], command_help_file());
    if (argc < 4 || argv[2].empty() || argv[2].back() != '=') {
        error_message(MSG_WARNING, CATMSG(26507), argv[0].c_str());
        return -1;
    }
    if (is_data(argv[1]) || is_data(argv[2])) {
        error_message(MSG_WARNING, CATMSG(36102), argv[0].c_str());
        return -1;
    }
    const ArithVarStore& store = arith_state().store;
    const std::string& name = argv[1];
    const std::string& op = argv[2];
    if (!store.settable(name.c_str())) return -1;

    ArithResult r = arith_eval(words_from(argv, argc, 3));
    if (!r.ok()) {
        print("%s: %s\n", argv[0].c_str(), r.error.c_str());
        return -1;
    }
    if (op != "=") {
        const char* current = msgout_var(name.c_str());
        if (!current) {
            error_message(MSG_WARNING, CATMSG(26508), name.c_str());
            return -1;
        }
        std::optional<int32_t> n = leading_number(current);
        if (!n) {
            error_message(MSG_WARNING, CATMSG(26509), name.c_str());
            return -1;
        }
        int symbol_length = static_cast<int>(std::min<size_t>(op.size() - 1, 3));
        const Word text = str_format("%ld %.*s %ld", static_cast<long>(*n), symbol_length,
                                     op.c_str(), static_cast<long>(r.value));
        r = arith_eval(std::span<const Word>(&text, 1));
        if (!r.ok()) {
            print("%s: %s\n", argv[0].c_str(), r.error.c_str());
            return -1;
        }
    }
    return store.assign(name.c_str(), str_format("%ld", static_cast<long>(r.value)).c_str());
}

void arith_set_var_store(ArithVarStore store) {
    ArithState& st = arith_state();
    st.store.settable = store.settable ? store.settable : env_settable;
    st.store.assign = store.assign ? store.assign : env_assign;
}

void register_arith_commands() {
    register_commands(arith_rows);
}
