// Integer expressions, calc and arith.
#include "shell/arith.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "general/strfmt.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/msgout.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// The error text of catalogue message `id`, formatted with `c` when the
// message names a character.
std::string error_text(int id, char c) {
    // Number 0 stands for no error, and the evaluator reports that as empty text.
    if (id == 0) return "";
    const char* format = win_catlookup(id, __FILE__, __LINE__);
    // A message that names no character is returned as it stands, without a pass through the
    // formatter.
    return c ? str_format(format, c) : std::string(format);
}

// Blanks in a row's text decide the word boundaries: "- -3" gives two words, while "-3!" stays
// one.
strvec words_of(const std::string& text) {
    return vec_split(text, " ", true);
}

// The value is checked in failing rows too, since the evaluator returns what it had reached along
// with the error. The bash and python members only select rows for OutsideEvaluatorsAgree;
// Evaluate runs them all.
struct EvalCase {
    const char* name;
    const char* expr;  // split at blanks into the words
    int32_t value;
    int error = 0;  // catalogue number of the error text
    char at = 0;    // the character it names
    // The same text means the same in the shell's $(( )) (a 64-bit
    // evaluator: its answer is taken modulo 2^32).
    bool bash = false;
    // A Python expression whose value, modulo 2^32, is the answer.
    const char* python = nullptr;
};

// The values were checked against the outside evaluators named in each row
// (see OutsideEvaluatorsAgree), and are kept here so the test needs neither.
const EvalCase eval_cases[] = {
    // precedence and grouping
    {"product_before_sum", "2 + 3 * 4", 14, 0, 0, true},
    {"parentheses", "(2 + 3) * 4", 20, 0, 0, true},
    {"nested_parentheses", "((1 + 2) * (3 + 4)) % 5", 1, 0, 0, true},
    {"shift_looser_than_sum", "1 << 2 + 1", 8, 0, 0, true},
    {"comparison_looser_than_shift", "1 << 2 > 3", 1, 0, 0, true},
    {"equality_looser_than_comparison", "1 < 2 == 1", 1, 0, 0, true},
    {"bit_and_looser_than_equality", "3 & 2 == 2", 1, 0, 0, true},
    {"xor_between_and_and_or", "1 | 6 ^ 3 & 5", 7, 0, 0, true},
    {"logical_and_looser_than_bit_or", "0 | 1 && 2", 1, 0, 0, true},
    {"logical_or_looser_than_and", "1 || 0 && 0", 1, 0, 0, true},
    {"conditional_looser_than_or", "0 || 0 ? 5 : 6", 6, 0, 0, true},
    {"comma_loosest", "1 ? 2 : 3 , 4", 4, 0, 0, true},
    // associativity
    {"difference_groups_left", "10 - 4 - 3", 3, 0, 0, true},
    {"quotient_groups_left", "100 / 10 / 5", 2, 0, 0, true},
    {"power_groups_right", "2 ** 3 ** 2", 512, 0, 0, true},
    {"conditional_groups_right", "0 ? 1 : 0 ? 2 : 3", 3, 0, 0, true},
    {"comma_value_of_right", "7 , 8 , 9", 9, 0, 0, true},
    // prefix and postfix operators
    {"negation_binds_tighter_than_power", "-2 ** 2", 4, 0, 0, true},
    {"double_negation", "- -3", 3, 0, 0, true},
    {"complement", "~5", -6, 0, 0, true},
    {"not_of_zero", "!0", 1, 0, 0, true},
    {"not_of_nonzero", "!-1", 0, 0, 0, true},
    {"prefix_chain", "-~0", 1, 0, 0, true},
    {"factorial", "5!", 120, 0, 0, false, "math.factorial(5)"},
    {"factorial_of_zero", "0!", 1},
    {"factorial_of_negative", "(0 - 4)!", 1},
    {"factorial_before_negation", "-3!", -6},
    {"factorial_before_power", "2 ** 3!", 64},
    {"factorial_wraps", "13!", 1932053504, 0, 0, false, "math.factorial(13)"},
    {"factorial_33", "33!", -2147483648, 0, 0, false, "math.factorial(33)"},
    {"factorial_from_34_is_0", "34!", 0, 0, 0, false, "math.factorial(34)"},
    {"factorial_of_largest", "2147483647!", 0},
    {"not_equal_is_not_factorial", "2 != 3", 1, 0, 0, true},
    // each binary operator
    {"quotient_toward_zero", "7 / -2", -3, 0, 0, true},
    {"negative_quotient_toward_zero", "-7 / 2", -3, 0, 0, true},
    {"remainder_sign_of_dividend", "-7 % 2", -1, 0, 0, true},
    {"remainder_positive_dividend", "7 % -2", 1, 0, 0, true},
    {"power_of_zero", "5 ** 0", 1, 0, 0, true},
    {"power_negative_exponent", "2 ** -1", 1},
    {"power_huge_exponent_of_2", "2 ** 2000000000", 0, 0, 0, false, "pow(2, 2000000000, 1 << 32)"},
    {"power_huge_exponent_of_3", "3 ** 2000000000", 632360961, 0, 0, false,
     "pow(3, 2000000000, 1 << 32)"},
    {"power_odd_exponent_of_negative", "(0 - 3) ** 1000001", 1295716605, 0, 0, false,
     "pow(-3, 1000001, 1 << 32)"},
    {"shift_left", "3 << 4", 48, 0, 0, true},
    {"shift_left_into_sign", "1 << 31", -2147483648, 0, 0, true},
    {"shift_left_by_32", "1 << 32", 0},
    {"shift_left_low_8_bits", "1 << 257", 2},
    {"shift_right_arithmetic", "-8 >> 1", -4, 0, 0, true},
    {"shift_right_by_40_acts_as_31", "-8 >> 40", -1},
    {"shift_right_positive_by_32", "2147483647 >> 32", 0},
    {"less_equal", "3 <= 3", 1, 0, 0, true},
    {"greater_equal", "2 >= 3", 0, 0, 0, true},
    {"less", "2 < 3", 1, 0, 0, true},
    {"greater", "2 > 3", 0, 0, 0, true},
    {"equal", "4 == 4", 1, 0, 0, true},
    {"logical_and_gives_1", "5 && 7", 1, 0, 0, true},
    {"logical_or_gives_1", "0 || 9", 1, 0, 0, true},
    {"bit_and", "12 & 10", 8, 0, 0, true},
    {"bit_xor", "12 ^ 10", 6, 0, 0, true},
    {"bit_or", "12 | 10", 14, 0, 0, true},
    // wrap-around at 32 bits
    {"sum_wraps", "2147483647 + 1", -2147483648, 0, 0, true},
    {"difference_wraps", "-2147483648 - 1", 2147483647, 0, 0, true},
    {"product_wraps", "65536 * 65536", 0, 0, 0, true},
    {"smallest_divided_by_minus_1", "-2147483648 / -1", -2147483648, 0, 0, true},
    {"smallest_remainder_minus_1", "-2147483648 % -1", 0, 0, 0, true},
    {"negated_smallest", "- (0 - 2147483647 - 1)", -2147483648, 0, 0, true},
    {"literal_wraps", "4294967297", 1, 0, 0, true},
    // numbers and missing operands
    {"fraction_dropped", "3.9", 3},
    {"fraction_dropped_before_operator", "3.9 * 2", 6},
    {"second_dot", "1.2.3", 1, 26506, '.'},
    {"empty_expression", "", 0},
    {"missing_right_operand", "1 +", 1},
    {"missing_left_operand", "* 3", 0},
    // the side not taken is not computed
    {"and_skips_division", "0 && 1 / 0", 0, 0, 0, true},
    {"or_skips_remainder", "1 || 1 % 0", 1, 0, 0, true},
    {"conditional_skips_else", "1 ? 2 : 1 / 0", 2, 0, 0, true},
    {"conditional_skips_then", "0 ? 1 / 0 : 3", 3, 0, 0, true},
    // errors, with the value reached
    {"division_by_zero", "1 / 0", 0, 26504},
    {"remainder_by_zero", "5 % 0", 0, 26505},
    {"division_by_zero_in_right_operand", "5 + 1 / 0", 5, 26504},
    {"division_by_zero_in_parentheses", "(4 / 0)", 0, 26504},
    {"parenthesis_missing_at_end", "(1 + 2", 3, 26500},
    {"parenthesis_expected", "(1 + 2 ]", 3, 26501, ']'},
    {"negated_parenthesis_missing", "-(5", 5, 26500},
    {"colon_missing_at_end", "1 ? 2", 1, 26502},
    {"colon_expected", "1 ? 2 , 3", 1, 26503, ','},
    {"text_after_expression", "1 2", 1, 26506, '2'},
    {"closing_parenthesis_alone", "1 )", 1, 26506, ')'},
    {"unknown_operator", "2 @ 3", 2, 26506, '@'},
};

class Evaluate : public ::testing::TestWithParam<EvalCase> {};

// Value and error text are compared separately. "5 + 1 / 0" must give 5, the left operand,
// together with the division message, and "1 ? 2" gives the condition 1 with the message about the
// missing colon. The large factorials show the wrap: 33! has 16 + 8 + 4 + 2 + 1 = 31 factors of
// two, so only the top bit of 32 survives and the value is -2147483648, while 34! has 32 of them
// and becomes 0.
TEST_P(Evaluate, ValueAndError) {
    const EvalCase& c = GetParam();
    strvec words = words_of(c.expr);
    ArithResult r = arith_eval(words);
    EXPECT_EQ(r.value, c.value) << c.expr;
    EXPECT_EQ(r.error, error_text(c.error, c.at)) << c.expr;
}

// Row names turn into test names, so a new row needs a unique name of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Arith, Evaluate, ::testing::ValuesIn(eval_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs a script in an outside program that prints "<name> <value>" per row
// and returns the values by name.
std::map<std::string, long long> outside_values(const std::vector<std::string>& argv,
                                                const std::string& script) {
    // Both programs read the script as their standard input: bash because it gets no arguments,
    // python3 because of its "-" argument.
    ToolRun run = run_tool(argv, script);
    std::map<std::string, long long> values;
    std::istringstream in(run.output);
    std::string name;
    // Wider than the 32-bit results on purpose: bash computes in 64 bits, and the Python answers
    // run up to 2^32 - 1.
    long long v;
    while (in >> name >> v) values[name] = v;
    // Reading stops at the first pair that does not parse, so a row may be absent from the map;
    // the caller has to check for its name.
    return values;
}

// Going through unsigned types takes the value modulo 2^32 before the sign is put back. The
// shell's 2147483648 for "2147483647 + 1" becomes -2147483648, and its 4294967297 becomes 1.
int32_t wrap32(long long v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
}

// Checks the table itself and never calls arith_eval, so a failure here points at an expected
// value and one in Evaluate at the evaluator.
TEST(Arith, OutsideEvaluatorsAgree) {
    std::string bash = find_tool("bash");
    std::string python = find_tool("python3");
    // One program is enough to go on; the rows meant for the other are then passed over.
    if (bash.empty() && python.empty()) GTEST_SKIP() << "neither bash nor python3 is installed";
    // The factorial rows call math.factorial, hence the import at the head of the script.
    std::string bash_script, python_script = "import math\n";
    // All rows go into one script per program, so each program is started once and not once per
    // row. The row name is printed before the value to match answers to rows again.
    for (const EvalCase& c : eval_cases) {
        if (c.bash) bash_script += str_format("echo %s $(( %s ))\n", c.name, c.expr);
        if (c.python)
            python_script += str_format("print('%s', (%s) %% (1 << 32))\n", c.name, c.python);
    }
    std::map<std::string, long long> from_bash, from_python;
    if (!bash.empty()) from_bash = outside_values({bash}, bash_script);
    if (!python.empty()) from_python = outside_values({python, "-"}, python_script);
    // The second pass compares. A row may be marked for both programs, one or neither, so each
    // check stands on its own.
    for (const EvalCase& c : eval_cases) {
        SCOPED_TRACE(c.name);
        if (c.bash && !bash.empty()) {
            // The name must be looked for first: indexing the map with a missing name would insert
            // 0, and a row that expects 0 would then pass without an answer.
            ASSERT_TRUE(from_bash.count(c.name)) << "the shell did not evaluate " << c.expr;
            EXPECT_EQ(wrap32(from_bash[c.name]), c.value) << c.expr;
        }
        if (c.python && !python.empty()) {
            // As for the shell, a missing answer must not be read as 0. The "34!" row, whose value
            // is 0, would otherwise pass when Python printed nothing.
            ASSERT_TRUE(from_python.count(c.name)) << "Python did not evaluate " << c.python;
            EXPECT_EQ(wrap32(from_python[c.name]), c.value) << c.python;
        }
    }
}

// Words are read with one blank between them, never run together.
TEST(Arith, WordsAreSeparatedByOneBlank) {
    // The words are given as a list and not as text to split, because the rows need empty words
    // and operators attached to a number.
    struct Case {
        const char* name;
        strvec words;
        int32_t value;
        int error = 0;
        char at = 0;
    };
    // The word boundary counts as a blank: {"1", "2"} is not 12 but the value 1 followed by a
    // leftover '2', which is reported, and {"1<", "<2"} holds two comparisons where "1<<2" holds a
    // shift. Empty words add nothing but blanks, so {"", "7", ""} is 7.
    const Case cases[] = {
        {"operator_in_own_word", {"1", "+", "2"}, 3},
        {"operator_attached", {"2*", "3"}, 6},
        {"shift_split_over_words", {"1<", "<2"}, 1},  // "1< <2": (1 < 0) < 2
        {"shift_in_one_word", {"1<<2"}, 4},
        {"digits_in_two_words", {"1", "2"}, 1, 26506, '2'},
        {"empty_words", {"", "7", ""}, 7},
        {"no_words", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArithResult r = arith_eval(c.words);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.error, error_text(c.error, c.at));
    }
}

// Nesting a hundred thousand deep neither exhausts the stack nor costs more
// than the length of the text (a quadratic parse would not finish here).
TEST(Arith, DeepNestingIsHandled) {
    // Even, and the rows below depend on it: this many minus signs cancel out.
    const size_t n = 100000;
    // A parser that skipped the same blanks again at each of the n levels would take n * n = 10^10
    // steps, which the two rows using these blanks would show as a test that does not end.
    std::string blanks(n, ' ');
    struct Case {
        const char* name;
        std::string text;
        int32_t value;
        int error = 0;
    };
    // Builds 1?1?...7:0:0..., where each condition is true and its first branch holds the next
    // conditional, so the 7 in the middle comes out through all n levels.
    std::string nested_conditional;
    for (size_t i = 0; i < n; ++i) nested_conditional += "1?";
    nested_conditional += "7";
    for (size_t i = 0; i < n; ++i) nested_conditional += ":0";
    // Grouped from the right, the values repeat every six steps: 1, 2, 4, 16, 65536, 0, then 1
    // again. With n twos, 100000 % 6 = 4, which lands on 65536. Another n would need another
    // expected value.
    std::string power_chain;
    for (size_t i = 0; i < n; ++i) power_chain += "2**";
    power_chain += "1";
    // Long but not nested: the chain groups from the left and each +1 adds one, so the result is n
    // itself.
    std::string sum_chain = "0";
    for (size_t i = 0; i < n; ++i) sum_chain += "+1";
    // An even run of minus signs leaves 1 as it is. The run of ! is one longer, hence odd, so it
    // turns 0 into 1. The unclosed parentheses have no operand either, which counts as 0, and only
    // the missing parenthesis is reported.
    const Case cases[] = {
        {"parentheses", std::string(n, '(') + "1" + std::string(n, ')'), 1},
        {"unclosed_parentheses", std::string(n, '('), 0, 26500},
        {"negations", std::string(n, '-') + "1", 1},
        {"nots", std::string(n + 1, '!') + "0", 1},
        {"negations_then_blanks", std::string(n, '-') + "3" + blanks, 3},
        {"blanks_between_parentheses", std::string(n, '(') + "1" + blanks + std::string(n, ')'), 1},
        {"conditionals", nested_conditional, 7},
        // 2 ** (2 ** ... 1) runs 1, 2, 4, 16, 65536, 0 (wrapped), 1, ...
        {"right_associative_chain", power_chain, 65536},
        {"left_associative_chain", sum_chain, static_cast<int32_t>(n)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole text is passed as one word, so its blanks reach the evaluator untouched.
        ArithResult r = arith_eval(strvec{c.text});
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.error, error_text(c.error, 0));
    }
}

// Runs the commands against a map in place of real variables. Reading goes through the lookup
// given to msgout and writing through the store given to arith; both work on the same map, so a
// compound assignment sees what an earlier one stored.
class ArithCommands : public ::testing::Test {
protected:
    // Static because lookup and assign are static members, handed over as plain functions without
    // a fixture object. The map therefore outlives each test, and SetUp has to empty it.
    static std::map<std::string, std::string>& vars() {
        static std::map<std::string, std::string> v;
        return v;
    }
    // Null means unset, which differs from an empty value. The pointer refers into the map and
    // holds only until that variable is changed or removed.
    static const char* lookup(const char* name) {
        auto it = vars().find(name);
        return it == vars().end() ? nullptr : it->second.c_str();
    }
    // The name "ro" is refused, as a read-only variable is.
    static bool settable(const char* name) { return std::string(name) != "ro"; }
    static int assign(const char* name, const char* value) {
        vars()[name] = value;
        return 0;
    }

    // The map is emptied before the commands can reach it, so no test starts with variables of the
    // one before.
    void SetUp() override {
        register_arith_commands();
        vars().clear();
        msgout_set_var_lookup(lookup);
        arith_set_var_store({settable, assign});
    }
    // Takes the map out of variable lookup again, since ArithDefaultStore expects msgout_var to
    // find a value in the environment.
    void TearDown() override { msgout_set_var_lookup(nullptr); }

    // Joins the text of all message boxes, each with a line end, so that one comparison covers
    // both their number and their wording; no boxes give an empty string.
    std::string boxes() {
        std::string all;
        for (const auto& b : gui_.rec().boxes) all += b.text + "\n";
        return all;
    }

    // New for each test but not for each row, so the table loops have to clear its record
    // themselves.
    GuiFake gui_;
};

// A failing calc prints two lines, the error and then the value reached, and returns -1. The error
// begins with the word the command was called by, so argv[0] "c" gives "c: " and not "calc: ".
TEST_F(ArithCommands, CalcPrintsTheValueAfterAnyError) {
    struct Case {
        const char* name;
        strvec argv;
        int status;
        std::string printed;
    };
    const Case cases[] = {
        {"value", {"calc", "2", "+", "3", "*", "4"}, 0, "14\n"},
        {"no_words", {"calc"}, 0, "0\n"},
        {"negative", {"calc", "7", "/", "-2"}, 0, "-3\n"},
        {"division_by_zero",
         {"calc", "1", "/", "0"},
         -1,
         "calc: " + error_text(26504, 0) + "\n0\n"},
        {"text_left", {"calc", "1", "2"}, -1, "calc: " + error_text(26506, '2') + "\n1\n"},
        {"name_as_typed", {"c", "(1"}, -1, "c: " + error_text(26500, 0) + "\n1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui_.rec().printed.clear();
        // The rows are constant, so the command gets a copy. The count passed with it includes the
        // command name: "calc 1 2" counts as 3.
        strvec argv = c.argv;
        EXPECT_EQ(ov_calc(static_cast<int>(argv.size()), argv, nullptr), c.status);
        EXPECT_EQ(gui_.rec().printed, c.printed);
    }
}

// On failure the variable must be left as it was, unset included. Errors in the expression or the
// operator are printed with the command name in front, while a usage error, an unset variable or a
// value that is no number appears in a message box; printed and reported keep the two apart.
TEST_F(ArithCommands, ArithStoresOrLeavesTheVariable) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // the value of x before
        strvec argv;
        int status;
        std::optional<std::string> after;  // the value of x after
        std::string printed = {};
        std::string reported = {};
    };
    // Built before the table because two rows share it: too few words and an operator without "="
    // get the same message.
    auto usage = str_format(win_catlookup(26507, __FILE__, __LINE__), "arith") + "\n";
    // A compound operator takes the old value as its left operand and the whole expression as its
    // right: with x = 3, "x **= 2 + 2" is 3 ** 4 = 81, not 3 ** 2 + 2 = 11. Of the old value only
    // the leading number counts, so " -7 apples" += 2 gives -5, whereas "abc" has none and is
    // refused. Plain "=" does not read the old value, so it may replace "junk".
    const Case cases[] = {
        {"assign", std::nullopt, {"arith", "x", "=", "5", "*", "2"}, 0, "10"},
        {"assign_replaces", "junk", {"arith", "x", "=", "1"}, 0, "1"},
        {"add", "10", {"arith", "x", "+=", "3"}, 0, "13"},
        {"shift", "13", {"arith", "x", "<<=", "2"}, 0, "52"},
        {"power", "3", {"arith", "x", "**=", "2", "+", "2"}, 0, "81"},  // 3 ** (2 + 2)
        {"logical", "5", {"arith", "x", "&&=", "0"}, 0, "0"},
        {"compound_wraps", "2147483647", {"arith", "x", "+=", "1"}, 0, "-2147483648"},
        {"value_begins_with_number", " -7 apples", {"arith", "x", "+=", "2"}, 0, "-5"},
        {"negative_value_times", "-4", {"arith", "x", "*=", "-2"}, 0, "8"},
        {"unset_with_compound",
         std::nullopt,
         {"arith", "x", "+=", "1"},
         -1,
         std::nullopt,
         "",
         str_format(win_catlookup(26508, __FILE__, __LINE__), "x") + "\n"},
        {"value_not_a_number",
         "abc",
         {"arith", "x", "+=", "1"},
         -1,
         "abc",
         "",
         str_format(win_catlookup(26509, __FILE__, __LINE__), "x") + "\n"},
        {"expression_fails",
         "4",
         {"arith", "x", "=", "1", "/", "0"},
         -1,
         "4",
         "arith: " + error_text(26504, 0) + "\n"},
        {"combination_fails",
         "5",
         {"arith", "x", "/=", "0"},
         -1,
         "5",
         "arith: " + error_text(26504, 0) + "\n"},
        {"unknown_operator",
         "5",
         {"arith", "x", "@=", "1"},
         -1,
         "5",
         "arith: " + error_text(26506, '@') + "\n"},
        {"too_few_words", "5", {"arith", "x", "="}, -1, "5", "", usage},
        {"operator_without_equals", "5", {"arith", "x", "+", "1"}, -1, "5", "", usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the map first matters for rows whose before is missing: x has to be really
        // unset there, not left from the previous row.
        vars().clear();
        if (c.before) vars()["x"] = *c.before;
        gui_.rec().printed.clear();
        gui_.rec().boxes.clear();
        strvec argv = c.argv;
        EXPECT_EQ(ov_arith(static_cast<int>(argv.size()), argv, nullptr), c.status);
        // The null pointer of an unset variable is turned into an empty optional here, because a
        // std::string must not be built from null.
        EXPECT_EQ(lookup("x") ? std::optional<std::string>(lookup("x")) : std::nullopt, c.after);
        EXPECT_EQ(gui_.rec().printed, c.printed);
        EXPECT_EQ(boxes(), c.reported);
    }
}

// A refused variable is refused before its expression is looked at.
TEST_F(ArithCommands, RefusedVariableIsNotEvaluated) {
    vars()["ro"] = "1";
    // The division by zero is a probe: evaluating it would print an error, so the empty output
    // checked below shows that the expression was never reached.
    strvec argv = {"arith", "ro", "=", "1", "/", "0"};
    EXPECT_EQ(ov_arith(6, argv, nullptr), -1);
    EXPECT_EQ(vars()["ro"], "1");
    EXPECT_EQ(gui_.rec().printed, "");
}

// Goes through cmd_line to show that the names are registered and that the operators reach the
// commands intact.
TEST_F(ArithCommands, CommandsAreInTheTable) {
    gui_.rec().printed.clear();
    // 2 ** 2000000000 wraps to 0 in 32 bits, so the value printed is 0 + 1 = 1.
    EXPECT_EQ(cmd_line("calc 2 ** 2000000000 + 1", nullptr), 0);
    EXPECT_EQ(cmd_line("arith x = 6 * 7", nullptr), 0);
    EXPECT_EQ(cmd_line("arith x += 1 ; calc -2147483648 / -1", nullptr), 0);
    // Only the two calc commands print. The arith commands are silent, and their work shows in x:
    // 6 * 7 = 42, then 43.
    EXPECT_EQ(gui_.rec().printed, "1\n-2147483648\n");
    EXPECT_EQ(vars()["x"], "43");
}

// Without a variable store arith keeps its values in the environment, where
// the default variable lookup finds them.
TEST(ArithDefaultStore, UsesTheEnvironment) {
    GuiFake gui;
    const char* name = "OV_ARITH_TEST_VALUE";
    // The variable could be inherited from the environment the test was started in, so it is
    // removed first.
    unsetenv(name);
    strvec set = {"arith", name, "=", "6", "*", "7"};
    strvec add = {"arith", name, "+=", "1"};
    // An environment name cannot contain "=", so this assignment has to fail. It must not set a
    // variable a instead, and it accounts for the single message box.
    strvec bad = {"arith", "a=b", "=", "1"};
    EXPECT_EQ(ov_arith(6, set, nullptr), 0);
    // Read back through the lookup and not with getenv, to show that arith's default store and the
    // default lookup meet in the same place; the compound assignment that follows depends on it.
    EXPECT_STREQ(msgout_var(name), "42");
    EXPECT_EQ(ov_arith(4, add, nullptr), 0);
    EXPECT_STREQ(std::getenv(name), "43");
    EXPECT_EQ(ov_arith(4, bad, nullptr), -1);
    EXPECT_EQ(std::getenv("a"), nullptr);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    // The environment belongs to the whole process, so the variable would otherwise stay for later
    // tests.
    unsetenv(name);
}

}  // namespace
