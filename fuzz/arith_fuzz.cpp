// Evaluates arbitrary text as an integer expression, the input cut into
// words at line ends, and holds the result against a plain recursive
// evaluator written from the grammar (64-bit arithmetic cut to 32 bits), for
// inputs short enough that its recursion is safe.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "general/catalog.h"
#include "general/strfmt.h"
#include "general/strvec.h"
#include "shell/arith.h"

namespace {

// Keeps the low 32 bits and reads them as signed, so 2147483647 + 1 becomes -2147483648.
int32_t cut(uint64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

enum Op {
    COMPL,
    NOT,
    NEG,
    POW,
    MUL,
    DIV,
    MOD,
    ADD,
    SUB,
    SHL,
    SHR,
    LE,
    GE,
    LT,
    GT,
    EQ,
    NE,
    AND,
    OR,
    BAND,
    BXOR,
    BOR,
    COND,
    COMMA,
    FACT
};

// A higher prec binds tighter; find compares it with the lowest precedence its caller accepts.
struct Row {
    const char* sym;
    int prec;
    Op op;
};
const Row prefix_rows[] = {{"~", 15, COMPL}, {"!", 15, NOT}, {"-", 15, NEG}};
// Order matters, since find takes the first symbol that matches: "**" must precede "*", "<<" and
// "<=" precede "<", and "!=" precede "!".
const Row infix_rows[] = {{"**", 14, POW}, {"*", 13, MUL}, {"/", 13, DIV},  {"%", 13, MOD},
                          {"+", 12, ADD},  {"-", 12, SUB}, {"<<", 11, SHL}, {">>", 11, SHR},
                          {"<=", 10, LE},  {">=", 10, GE}, {"<", 10, LT},   {">", 10, GT},
                          {"==", 9, EQ},   {"!=", 9, NE},  {"&&", 5, AND},  {"||", 4, OR},
                          {"&", 8, BAND},  {"^", 7, BXOR}, {"|", 6, BOR},   {"?", 3, COND},
                          {",", 1, COMMA}, {"!", 16, FACT}};

// Operands are widened to 64 bits so that negating or dividing the lowest 32-bit value cannot
// overflow. The divisor must not be 0; parse checks that before calling.
int32_t compute(Op op, int32_t a, int32_t b) {
    int64_t x = a, y = b;
    switch (op) {
        case COMPL:
            return ~a;
        case NOT:
            return a == 0;
        case NEG:
            return cut(static_cast<uint64_t>(-x));
        case POW: {
            uint64_t r = 1, base = static_cast<uint64_t>(x);
            // Squares the base while halving the exponent: 3**5 multiplies in 3, then 81, giving
            // 243. A zero or negative exponent skips the loop and gives 1.
            for (int64_t e = y; e > 0; e /= 2, base = (base * base) & 0xffffffff)
                if (e % 2) r = (r * base) & 0xffffffff;
            return cut(r);
        }
        case MUL:
            return cut(static_cast<uint64_t>(x * y));
        case DIV:
            return cut(static_cast<uint64_t>(x / y));
        case MOD:
            return cut(static_cast<uint64_t>(x % y));
        case ADD:
            return cut(static_cast<uint64_t>(x + y));
        case SUB:
            return cut(static_cast<uint64_t>(x - y));
        case SHL:
            // The count is its low byte: 256 shifts by 0, while -1 counts as 255 and gives 0.
            return (y & 0xff) >= 32 ? 0 : cut(static_cast<uint64_t>(x) << (y & 0xff));
        case SHR:
            // Counts of 32 and up shift by 31, which leaves just the sign: -8 >> 40 is -1.
            return cut(static_cast<uint64_t>(x >> ((y & 0xff) >= 32 ? 31 : (y & 0xff))));
        case LE:
            return a <= b;
        case GE:
            return a >= b;
        case LT:
            return a < b;
        case GT:
            return a > b;
        case EQ:
            return a == b;
        case NE:
            return a != b;
        case AND:
            return a && b;
        case OR:
            return a || b;
        case BAND:
            return a & b;
        case BXOR:
            return a ^ b;
        case BOR:
            return a | b;
        case COMMA:
            return b;
        case FACT: {
            uint64_t r = 1;
            // Stopping at 40 bounds the loop without changing results, because from 34! on the low
            // 32 bits are all 0.
            for (int64_t i = 2; i <= x && i <= 40; ++i)
                r = (r * static_cast<uint64_t>(i)) & 0xffffffff;
            return cut(r);
        }
        case COND:
            break;
    }
    return 0;
}

struct Reference {
    std::string t;
    size_t p = 0;
    std::string err;

    // strchr also finds the terminating NUL, so the extra test keeps a NUL byte in the text from
    // passing as a blank.
    void blanks() {
        while (p < t.size() && std::strchr(" \t\n\v\f\r", t[p]) && t[p]) ++p;
    }
    bool at_end() {
        blanks();
        return p >= t.size();
    }
    bool match(std::string_view s) {
        blanks();
        if (t.compare(p, s.size(), s) != 0) return false;
        p += s.size();
        return true;
    }
    template <size_t N>
    const Row* find(const Row (&rows)[N], int min) {
        for (const Row& r : rows) {
            if (!match(r.sym)) continue;
            if (r.prec >= min) return &r;
            // An operator that binds too loosely is given back for an outer parse level. In 2*3+4
            // the right side of "*" refuses "+", and the outer loop then adds 4 to 6.
            p -= std::strlen(r.sym);
            return nullptr;
        }
        return nullptr;
    }
    bool fail(int id) {
        err = win_catlookup(id, __FILE__, __LINE__);
        return false;
    }
    bool fail_at(int id) {
        err = str_format(win_catlookup(id, __FILE__, __LINE__), t[p]);
        return false;
    }

    // Precedence climbing over operators of at least min. A null res checks syntax without
    // computing, so a skipped operand cannot report division by zero.
    bool parse(int min, int32_t* res) {
        if (const Row* r = find(prefix_rows, min)) {
            // Level 15 admits just the postfix "!" after the operand, so -3! is -6 but -2**2 is 4.
            if (!parse(15, res)) return false;
            if (res) *res = compute(r->op, *res, 0);
        } else if (match("(")) {
            if (!parse(0, res)) return false;
            if (!match(")")) return at_end() ? fail(26500) : fail_at(26501);
        } else {
            blanks();
            // A missing operand counts as 0 and consumes nothing; larger numbers wrap modulo 2^32.
            uint32_t v = 0;
            if (p < t.size() && t[p] >= '0' && t[p] <= '9') {
                while (p < t.size() && t[p] >= '0' && t[p] <= '9')
                    v = v * 10 + uint32_t(t[p++] - '0');
                // A fraction is read and dropped: 3.9 is 3.
                if (p < t.size() && t[p] == '.')
                    for (++p; p < t.size() && t[p] >= '0' && t[p] <= '9';) ++p;
            }
            if (res) *res = static_cast<int32_t>(v);
        }
        for (;;) {
            const Row* r = find(infix_rows, min);
            if (!r) return true;
            if (r->op == FACT) {
                if (res) *res = compute(FACT, *res, 0);
            } else if (r->op == COND) {
                bool c = res && *res;
                int32_t then_v = 0, else_v = 0;
                // The branch not chosen gets a null result, so 1 ? 2 : 1/0 gives 2.
                if (!parse(3, res && c ? &then_v : nullptr)) return false;
                if (!match(":")) return at_end() ? fail(26502) : fail_at(26503);
                if (!parse(3, res && !c ? &else_v : nullptr)) return false;
                if (res) *res = c ? then_v : else_v;
            } else {
                // When the left side decides, right stays 0 and compute still gives the proper
                // answer: 2 || 1/0 is 1.
                bool skip = res && ((r->op == AND && *res == 0) || (r->op == OR && *res != 0));
                int32_t right = 0;
                // Adding 1 groups to the left, so 8-3-2 is 3; "**" keeps its own level and groups
                // to the right, so 2**3**2 is 512.
                if (!parse(r->op == POW ? r->prec : r->prec + 1, res && !skip ? &right : nullptr))
                    return false;
                if (!res) continue;
                if ((r->op == DIV || r->op == MOD) && right == 0) {
                    *res = 0;
                    return fail(r->op == DIV ? 26504 : 26505);
                }
                *res = compute(r->op, *res, right);
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The error texts come from the repository's catalogue.
    fuzz_engine::load_catalogue();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    strvec words = vec_split(text, "\n", false);
    ArithResult got = arith_eval(words);
    // Each "(" adds a recursion level here, so longer inputs exercise arith_eval alone.
    if (size > 2000) return 0;

    Reference ref;
    ref.t = vec_join(words, " ");
    int32_t value = 0;
    // Text left after a complete expression is an error, yet the value stays: "1 2" keeps 1.
    if (ref.parse(0, &value) && !ref.at_end()) ref.fail_at(26506);
    // Values must agree on failure too; 5+1/0 leaves 5 here, since the zero is stored in the inner
    // operand.
    if (got.value != value || got.error != ref.err) __builtin_trap();
    return 0;
}
