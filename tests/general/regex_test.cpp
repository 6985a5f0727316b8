/*
 * Compiles patterns, runs searches and matches, and compares positions, registers and error texts
 * with expected values. Most table rows go through answer, which turns a search result into one
 * short string, so a row needs just a pattern, a text and that string. The syntax word is state
 * shared by all compilations: code here that sets it puts the old value back before any check can
 * leave the test, and compiled relies on that by using whatever word is in force. Later tests
 * cover search ranges, split texts, translation, the first-character map, the single static
 * pattern, the step budget and very long input.
 */
#include "general/regex.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "general/catalog.h"

namespace {

// What a search from 0 over the whole text gives, in the form of the answers
// below: "error" when the pattern does not compile, "nil" for no match,
// "overflow", else the registers 0 to 9 as "start,end", "-" for a group that
// did not take part, with trailing "-" left out.
std::string answer(compiled_regex& re, std::string_view text) {
    regex_registers regs;
    const std::ptrdiff_t at =
        regex_search(re, text, 0, static_cast<std::ptrdiff_t>(text.size()), &regs);
    if (at == -1) return "nil";
    if (at == -2) return "overflow";
    if (at != regs.start[0]) return "position " + std::to_string(at) + " is not register 0";
    // Register 0 has just been found equal to a position that is neither -1 nor -2, so the
    // trimming of "-" from the back stops there at the latest. A gap in the middle stays:
    // \(a\)\|\(b\) on "b" gives "0,1 - 0,1", where group 1 took no part and registers 3 to 9 are
    // cut off.
    std::vector<std::string> items;
    for (int i = 0; i < regex_nregs; ++i)
        items.push_back(regs.start[i] < 0
                            ? "-"
                            : std::to_string(regs.start[i]) + "," + std::to_string(regs.end[i]));
    while (items.back() == "-") items.pop_back();
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : " ") + s;
    return out;
}

std::string answer(int syntax, std::string_view pattern, std::string_view text,
                   const unsigned char* translate = nullptr) {
    // The old word is put back before the error is looked at, so a pattern that fails to compile
    // does not change the syntax of later tests. The search then runs under the old word, so the
    // compiled pattern has to carry its meaning by itself.
    const int old = regex_set_syntax(syntax);
    compiled_regex re;
    // The table must be in place before compiling, because the pattern's own characters are
    // translated as well as the text's. Only the pointer is stored here, so the caller's table has
    // to live through the search.
    re.translate = translate;
    const char* error = regex_compile(pattern, re);
    regex_set_syntax(old);
    if (error) return "error";
    return answer(re, text);
}

// Google Test accepts only letters, digits and underscores in parameter names, so everything else
// becomes "_". Names that differ in punctuation alone, such as "a b" and "a-b", would collide, and
// names within a suite must be unique.
std::string test_name(std::string_view name) {
    std::string out;
    for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

// Patterns under syntax word 0 and the answers of an outside engine of the
// same dialect (ASCII texts, case kept, its standard syntax table), filled in
// by tests/general/regex_oracle.py from the rows between the markers.
struct oracle_case {
    const char* name;
    std::string_view pattern;
    std::string_view text;
    // Written in the form answer returns. "error" says nothing about the reason; the messages are
    // compared in RegexCompile.ErrorTexts.
    const char* expected;
};

// oracle cases begin
const oracle_case oracle_cases[] = {
    {"literal", R"(abc)", "xxabcxx", "2,5"},
    {"literal absent", R"(abd)", "abcabc", "nil"},
    {"empty pattern", R"()", "abc", "0,0"},
    {"empty text", R"(a)", "", "nil"},
    {"dot", R"(a.c)", "xabc", "1,4"},
    {"dot is not newline", R"(a.c)", "a\nc", "nil"},
    {"star greedy", R"(ab*)", "abbbc", "0,4"},
    {"star zero times", R"(ab*c)", "ac", "0,2"},
    {"plus", R"(ab+c)", "xabbc", "1,5"},
    {"plus needs one", R"(ab+c)", "ac", "nil"},
    {"optional", R"(colou?r)", "my color", "3,8"},
    {"dot star to last", R"(a.*b)", "a1b2b3", "0,5"},
    {"dot star stops at newline", R"(.*)", "ab\ncd", "0,2"},
    {"first alternative wins", R"(a\|ab)", "ab", "0,1"},
    {"alternatives in order", R"(ab\|a)", "ab", "0,2"},
    {"three alternatives", R"(cat\|dog\|bird)", "a bird", "2,6"},
    {"empty last alternative", R"(a\|)", "b", "0,0"},
    {"empty first alternative", R"(\|a)", "a", "0,0"},
    {"empty alternative in group", R"(\(\|a\)b)", "ab", "0,2 0,1"},
    {"group", R"(\(ab\)c)", "xabc", "1,4 1,3"},
    {"group star keeps last pass", R"(a\(b\)*c)", "abbbc", "0,5 3,4"},
    {"nested groups", R"(\(a\(b\)\)c)", "abc", "0,3 0,2 1,2"},
    {"group of alternatives repeated", R"(\(a\|b\)*c)", "abac", "0,4 2,3"},
    {"group left out", R"(\(a\)\|b)", "b", "0,1"},
    {"second group only", R"(\(a\)\|\(b\))", "b", "0,1 - 0,1"},
    {"group gives back", R"(\(a*\)ab)", "aaab", "0,4 0,2"},
    {"optional group absent", R"(\(x\)?y)", "y", "0,1"},
    {"starred group absent", R"(\(x\)*y)", "y", "0,1"},
    {"plus group last pass", R"(\(ab\)+)", "ababab", "0,6 4,6"},
    {"nine groups", R"(\(a\)\(b\)\(c\)\(d\)\(e\)\(f\)\(g\)\(h\)\(i\))", "abcdefghi",
     "0,9 0,1 1,2 2,3 3,4 4,5 5,6 6,7 7,8 8,9"},
    {"tenth group has no register", R"(\(a\)\(b\)\(c\)\(d\)\(e\)\(f\)\(g\)\(h\)\(i\)\(j\))",
     "abcdefghij", "0,10 0,1 1,2 2,3 3,4 4,5 5,6 6,7 7,8 8,9"},
    {"empty group", R"(\(\))", "", "0,0 0,0"},
    {"empty group starred", R"(x\(\)*y)", "xy", "0,2 1,1"},
    {"back-reference", R"(\(a\)\1)", "aa", "0,2 0,1"},
    {"back-reference differs", R"(\(a\)\1)", "ab", "nil"},
    {"back-reference longer", R"(\(ab*\)x\1)", "abbxabb", "0,7 0,3"},
    {"doubled letter", R"(\(.\)\1)", "abccd", "2,4 2,3"},
    {"back-references crossed", R"(\(a\)\(b\)\2\1)", "abba", "0,4 0,1 1,2"},
    {"back-reference to group left out", R"(\(a\)\|b\1)", "b", "nil"},
    {"back-reference after star", R"(\(a\)*\1)", "aaa", "0,3 1,2"},
    {"back-reference halves", R"(\(a*\)\1)", "aaaa", "0,4 0,2"},
    {"back-reference to last pass", R"(\(a\|b\)*\1)", "abb", "0,3 1,2"},
    {"set", R"([abc])", "xxb", "2,3"},
    {"set range plus", R"([a-c]+)", "xbcaz", "1,4"},
    {"set complement", R"([^a-c])", "abcd", "3,4"},
    {"set bracket first", R"([]a])", "x]", "1,2"},
    {"set complement bracket first", R"([^]a])", "]ab", "2,3"},
    {"set hyphen last", R"([a-])", "x-", "1,2"},
    {"set complement hyphen last", R"([^a-c-])", "ab-cd", "4,5"},
    {"set complement takes newline", R"([^a])", "\n", "0,1"},
    {"set dot is plain", R"([.])", "a.b", "1,2"},
    {"set star is plain", R"([*])", "a*", "1,2"},
    {"set backslash is plain", R"([\])", "a\\b", "1,2"},
    {"set open bracket", R"([[])", "a[", "1,2"},
    {"set empty range", R"(x[z-a]*y)", "xy", "0,2"},
    {"set then bracket", R"(a[]]b)", "a]b", "0,3"},
    {"set hyphen first", R"([-a])", "x-", "1,2"},
    {"bol", R"(^ab)", "ab", "0,2"},
    {"bol not inside", R"(^ab)", "xab", "nil"},
    {"bol after newline", R"(^ab)", "x\nab", "2,4"},
    {"eol", R"(ab$)", "xab", "1,3"},
    {"eol before newline", R"(ab$)", "ab\nx", "0,2"},
    {"eol not inside", R"(ab$)", "abx", "nil"},
    {"empty line", R"(^$)", "a\n\nb", "2,2"},
    {"empty text line", R"(^$)", "", "0,0"},
    {"caret inside is plain", R"(a^b)", "a^b", "0,3"},
    {"dollar inside is plain", R"(a$b)", "a$b", "0,3"},
    {"bol in group", R"(\(^a\))", "ba", "nil"},
    {"bol in alternative", R"(\(^a\|b\)x)", "ax", "0,2 0,1"},
    {"bol or comma", R"(\(^\|,\)x)", "a,x", "1,3 1,2"},
    {"eol in group", R"(\(a$\))", "a\nb", "0,1 0,1"},
    {"eol before alternation", R"(a$\|b)", "ab", "1,2"},
    {"star at start is plain", R"(*a)", "x*a", "1,3"},
    {"star after open group is plain", R"(\(*b\))", "*b", "0,2 0,2"},
    {"star after alternation is plain", R"(a\|*b)", "*b", "0,2"},
    {"star of star", R"(a**)", "aaa", "0,3"},
    {"star of empty body ends", R"(\(a*\)*)", "b", "0,0 0,0"},
    {"star of star body", R"(\(a*\)*b)", "aab", "0,3 2,2"},
    {"plus of star body", R"(\(a*\)+b)", "b", "0,1 0,0"},
    {"star of empty alternative", R"(\(a\|\)*b)", "aab", "0,3 2,2"},
    {"star of optional", R"(\(a?\)*)", "aa", "0,2 2,2"},
    {"optional letters none", R"(a?b?c?)", "xyz", "0,0"},
    {"group kept from earlier pass", R"(\(a\|b\(c\)\)*)", "bcb", "0,2 0,2 1,2"},
    {"inner group of earlier pass", R"(\(\(a\)\|b\)*)", "ab", "0,2 1,2 0,1"},
    {"alternatives backtrack", R"(\(a\|ab\)\(c\|bcd\)\(d*\))", "abcd", "0,4 0,1 1,4 4,4"},
    {"failed path leaves no register", R"(\(\(a\)b\|ac\))", "ac", "0,2 0,2"},
    {"star then group", R"(\(a*\)*\(x\))", "aax", "0,3 2,2 2,3"},
    {"plus of alternatives", R"(\(a\|ab\)+c)", "ababc", "0,5 2,4"},
    {"runs of letters", R"(\(a+\|b+\)*c)", "aabbac", "0,6 4,5"},
    {"longer alternative later", R"(\(foo\|foobar\)baz)", "foobarbaz", "0,9 0,6"},
    {"dot star group", R"(.*\(foo\))", "foo foo", "0,7 4,7"},
    {"two greedy groups", R"(\(.*\)-\(.*\))", "a-b-c", "0,5 0,3 4,5"},
    {"number", R"([0-9]+\.[0-9]*)", "v 3.14x", "2,6"},
    {"letters then digit", R"([a-z]*[0-9])", "abc9", "0,4"},
    {"star gives back to its follower", R"(a*ab)", "aaab", "0,4"},
    {"dot star gives back", R"(x.*y)", "xaybyc", "0,5"},
    {"whole line", R"(^\(.*\)$)", "line\nnext", "0,4 0,4"},
    {"newline in pattern", "a\nb", "xa\nb", "1,4"},
    {"empty star", R"(x*)", "", "0,0"},
    {"word characters", R"(\w+)", "  foo1 bar", "2,6"},
    {"non-word characters", R"(\W+)", "ab, cd", "2,4"},
    {"word start", R"(\<b)", "ab b", "3,4"},
    {"word end", R"(b\>)", "bb a", "1,2"},
    {"word boundaries", R"(\bfoo\b)", "afoo foo", "5,8"},
    {"not a word boundary", R"(\Bo)", "o oo", "3,4"},
    {"boundary in empty text", R"(\b)", "", "0,0"},
    {"non-boundary between letters", R"(\B)", "ab", "1,1"},
    {"word start in empty text", R"(\<)", "", "nil"},
    {"non-boundary at the end", R"(x\B)", "x", "nil"},
    {"text start", R"(\`b)", "ba", "0,1"},
    {"text start only", R"(\`a)", "ba", "nil"},
    {"text end", R"(a\')", "a\na", "2,3"},
    {"empty at text end", R"(\')", "abc", "3,3"},
    {"escaped dot", R"(a\.b)", "axb a.b", "4,7"},
    {"escaped star", R"(\*)", "a*", "1,2"},
    {"escaped brackets", R"(\[a\])", "[a]", "0,3"},
    {"escaped dollar", R"(\$)", "a$", "1,2"},
    {"plain parentheses", R"(a(b))", "a(b)", "0,4"},
    {"plain bar", R"(a|b)", "a|b", "0,3"},
    {"plain braces", R"(a{2})", "aa a{2}", "3,7"},
    {"unclosed group", R"(\(a)", "a", "error"},
    {"unopened group", R"(a\))", "a)", "error"},
    {"unclosed set", R"([a)", "a", "error"},
    {"trailing backslash", "a\\", "a", "error"},
    {"back-reference to a later group", R"(\(a\)\2)", "aa", "error"},
    {"back-reference inside its group", R"(\(a\1\))", "aa", "error"},
};
// oracle cases end

void PrintTo(const oracle_case& c, std::ostream* os) {
    *os << c.name;
}

class RegexOracle : public ::testing::TestWithParam<oracle_case> {};

// Rows on repeated groups fix what a register holds after several passes. \(\(a\)\|b\)* on "ab"
// gives "0,2 1,2 0,1": group 1 shows its last pass, while group 2 keeps "a" from the first, as the
// second pass did not enter it. A path that fails leaves nothing behind: \(\(a\)b\|ac\) on "ac"
// reports no group 2, although it matched "a" before the first alternative failed.
TEST_P(RegexOracle, SameMatchAndRegisters) {
    const oracle_case& c = GetParam();
    EXPECT_EQ(answer(0, c.pattern, c.text), c.expected) << "pattern " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(SyntaxZero, RegexOracle, ::testing::ValuesIn(oracle_cases),
                         [](const auto& info) { return test_name(info.param.name); });

// The other syntax bits, where they change what a pattern means.
struct syntax_case {
    const char* name;
    // Bits to be combined with "or"; 0x03, for example, turns on both 0x01 and 0x02.
    int syntax;
    std::string_view pattern;
    std::string_view text;
    const char* expected;
};

// Some rows depend on two bits at once. \b stays a word boundary under 0x40 alone and becomes a
// backspace under 0xc0, where 0x80 has taken the word operators away. With 0x08, ^a\|b$ reads as a
// line that is wholly "a" or "b", so "xb" fails, while without it the "b$" branch matches at 1.
// \v10 refers to group 1, the one group in that pattern.
const syntax_case syntax_cases[] = {
    {"parentheses group", 0x01, "(ab)*c", "ababc", "0,5 2,4"},
    {"backslash parentheses plain", 0x01, R"(\(a\))", "(a)", "0,3"},
    {"bar alternates", 0x02, "a|b", "b", "0,1"},
    {"backslash bar plain", 0x02, R"(a\|b)", "a|b", "0,3"},
    {"parentheses and bar", 0x03, "(a|b)+", "xab", "1,3 2,3"},
    {"plain plus and question mark", 0x04, "a+b?", "aa+b?", "1,5"},
    {"backslash plus", 0x04, R"(a\+)", "baa", "1,3"},
    {"backslash question mark", 0x04, R"(ab\?c)", "ac", "0,2"},
    {"anchors bind tighter by default", 0, R"(^a\|b$)", "xb", "1,2"},
    {"alternation binds tighter", 0x08, R"(^a\|b$)", "xb", "nil"},
    {"alternation between anchors", 0x08, R"(^a\|b$)", "b", "0,1"},
    {"alternation then eol", 0x08, R"(^a\|b$)", "a\nb", "0,1"},
    {"newline alternates", 0x10, "a\nb", "xb", "1,2"},
    {"bol after newline alternation", 0x10, "x\n^b", "ab", "nil"},
    {"bol after newline alternation matches", 0x10, "x\n^b", "b", "0,1"},
    {"operators in place still work", 0x20, "a*b", "aab", "0,3"},
    {"tab escape", 0x40, R"(a\tb)", "a\tb", "0,3"},
    {"upper-case escape letter", 0x40, R"(\N)", "x\n", "1,2"},
    {"hex escape", 0x40, R"(\x41\x62)", "zAb", "1,3"},
    {"escapes in a set", 0x40, R"([\x41-\x43\t]+)", "xAB\tCD", "1,5"},
    {"escaped bracket in a set", 0x40, R"([\]]+)", "a]]", "1,3"},
    {"backslash bracket without escapes", 0, R"([\]]+)", "\\]]", "0,3"},
    {"word boundary stays", 0x40, R"(\bx)", "ax x", "3,4"},
    {"upper V is vertical tab", 0x40, R"(\V)", "a\v", "1,2"},
    {"other escapes are plain", 0x40, R"(\q)", "q", "0,1"},
    {"extended back-reference", 0x40, R"(\(a\)\v10)", "aa", "0,2 0,1"},
    {"no word operators", 0x80, R"(\w\<\b)", "w<b", "0,3"},
    {"backspace without word operators", 0xc0, R"(a\bb)", "a\bb", "0,3"},
    {"search words: plus is plain", 0x84, "a+", "aa+", "1,3"},
    {"search words: backslash plus repeats", 0x84, R"(a\+)", "aa", "0,2"},
    {"search words: backslash w is plain", 0x84, R"(\w)", "aw", "1,2"},
};

// Google Test finds this by argument type and prints the row's name in failure messages in place
// of the bytes of the struct.
void PrintTo(const syntax_case& c, std::ostream* os) {
    *os << c.name;
}

class RegexSyntax : public ::testing::TestWithParam<syntax_case> {};

TEST_P(RegexSyntax, Means) {
    const syntax_case& c = GetParam();
    EXPECT_EQ(answer(c.syntax, c.pattern, c.text), c.expected) << "pattern " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Bits, RegexSyntax, ::testing::ValuesIn(syntax_cases),
                         [](const auto& info) { return test_name(info.param.name); });

// Points where this dialect is its own.
TEST(RegexDialect, OwnReadings) {
    // A star with no item before it at its level is dropped.
    EXPECT_EQ(answer(0, "^*a", "*a"), "nil");
    // With the star gone, "^a" remains, which matches "a" but not "*a". Without the anchor before
    // it a leading star is a plain character instead, as in the oracle row for "*a".
    EXPECT_EQ(answer(0, "^*a", "a"), "0,1");
    // "?" after "+" makes the repetition optional, not lazy.
    EXPECT_EQ(answer(0, "a+?", "aa"), "0,2");
    // Only letters and digits are word characters.
    EXPECT_EQ(answer(0, R"(\w)", "$%_"), "nil");
    // Braces never count.
    EXPECT_EQ(answer(0, R"(a\{2\})", "a{2}"), "0,4");
}

struct error_case {
    const char* name;
    int syntax;
    // A view, not a copy, so a pattern built at run time must be held in a variable that outlives
    // the table.
    std::string_view pattern;
    // The catalog number of the expected message.
    int id;
};

// Wraps one "a" in the given number of groups: a depth of 2 gives \(\(a\)\).
std::string long_nest(int depth) {
    std::string p;
    for (int i = 0; i < depth; ++i) p += "\\(";
    p += "a";
    for (int i = 0; i < depth; ++i) p += "\\)";
    return p;
}

// Here n counts the letters, not the bars: 3 gives a\|a\|a, with two bars. Values below 2 give a
// lone "a".
std::string alternatives(int n) {
    std::string p = "a";
    for (int i = 1; i < n; ++i) p += "\\|a";
    return p;
}

TEST(RegexCompile, ErrorTexts) {
    // Both strings are one step over their limit, which the end of this test shows by accepting 99
    // and 101. They are named variables because the rows hold views into them.
    const std::string deep = long_nest(100);
    const std::string wide = alternatives(102);
    const error_case cases[] = {
        {"star at start with strict operators", 0x20, "*a", 14512},
        {"star after alternation with strict operators", 0x20, R"(a\|*b)", 14512},
        {"caret inside with strict operators", 0x20, "a^b", 14512},
        {"dollar inside with strict operators", 0x20, "a$b", 14512},
        {"back-reference zero", 0, R"(\0)", 14513},
        {"back-reference to no group", 0, R"(\(a\)\2)", 14513},
        {"extended back-reference out of range", 0x40, R"(\(a\)\v11)", 14513},
        {"extended back-reference not digits", 0x40, R"(\(a\)\v1x)", 14513},
        {"hex escape short", 0x40, R"(\x4g)", 14514},
        {"hex escape at the end", 0x40, R"(a\x)", 14514},
        {"hex escape in a set", 0x40, R"([\x4])", 14514},
        {"group not closed", 0, R"(\(a)", 14515},
        {"group not opened", 0, R"(a\))", 14515},
        {"parenthesis not closed", 0x01, "(a", 14515},
        {"parenthesis not opened", 0x01, "a)", 14515},
        {"trailing backslash", 0, "a\\", 14517},
        {"set not closed", 0, "[abc", 14517},
        {"set at the end", 0, "[", 14517},
        {"complement at the end", 0, "[^", 14517},
        {"backslash ends a set", 0x40, "[a\\", 14517},
        {"extended back-reference cut short", 0x40, R"(\(a\)\v1)", 14517},
        {"groups nested too deep", 0, deep, 14518},
        {"too many alternatives waiting", 0, wide, 14518},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int old = regex_set_syntax(c.syntax);
        compiled_regex re;
        const char* error = regex_compile(c.pattern, re);
        // This comes before the assertion, since a failed ASSERT returns from the test at once and
        // would leave the changed syntax word to the tests after it.
        regex_set_syntax(old);
        ASSERT_NE(error, nullptr);
        // The expected text is looked up by number, so the check follows the message catalog and
        // not a wording repeated here.
        EXPECT_STREQ(error, win_catlookup(c.id, __FILE__, __LINE__));
        // A failed compilation must leave no code, and searching with such a pattern finds
        // nothing, even where an "a" from a half-built pattern could have matched.
        EXPECT_TRUE(re.code.empty());
        EXPECT_EQ(regex_search(re, "aaa", 0, 3, nullptr), -1);
    }
    // The limits themselves are allowed.
    compiled_regex re;
    // The object is reused, so the second compilation has to replace the first completely. The
    // answer "1,2" shows that it did: the nested groups would have filled registers 1 to 9 as
    // well.
    EXPECT_EQ(regex_compile(long_nest(99), re), nullptr);
    EXPECT_EQ(regex_compile(alternatives(101), re), nullptr);
    EXPECT_EQ(answer(re, "xa"), "1,2");
}

// Compiles under the syntax word in force. The check is an EXPECT because ASSERT macros cannot be
// used in a function that returns a value; after a failure the caller still gets the object and
// the test goes on.
compiled_regex compiled(std::string_view pattern) {
    compiled_regex re;
    const char* error = regex_compile(pattern, re);
    EXPECT_EQ(error, nullptr) << pattern;
    return re;
}

TEST(RegexSearch, PositionsTriedAndDirection) {
    compiled_regex abc = compiled("abc");
    compiled_regex text_start = compiled(R"(\`x)");
    compiled_regex empty_end = compiled("$");
    const std::string_view t = "abcabc";
    struct {
        const char* name;
        // Rows share the patterns compiled above by reference, so those have to outlive the table.
        compiled_regex& re;
        std::string_view text;
        // The positions tried run from start to start + range, both included, and the sign of
        // range gives the direction. From 1, a range of 1 tries 1 and 2 and misses the "abc" at 3,
        // while a range of 2 reaches it. A match needs only to begin within the range; it may end
        // beyond it.
        std::ptrdiff_t start, range, expected;
    } cases[] = {
        {"forward from 0", abc, t, 0, 6, 0},
        {"forward from 1", abc, t, 1, 5, 3},
        {"range too short", abc, t, 1, 1, -1},
        {"range reaches the start of a match", abc, t, 1, 2, 3},
        {"range past the end is clipped", abc, t, 4, 100, -1},
        {"backward from the end", abc, t, 6, -6, 3},
        {"backward from 2", abc, t, 2, -2, 0},
        {"backward range too short", abc, t, 5, -1, -1},
        {"backward range past 0 is clipped", abc, t, 2, -100, 0},
        {"start beyond the text", abc, t, 7, 0, -1},
        {"negative start", abc, t, -1, 5, -1},
        {"text start only at 0", text_start, "xx", 1, 1, -1},
        {"text start found backwards", text_start, "xx", 1, -1, 0},
        {"empty match at the end", empty_end, "ab", 0, 2, 2},
    };
    // The result is where the match starts, not its length. With "$" on "ab" and a range of 2 it
    // is 2, so the position just past the last character is tried too.
    for (auto& c : cases)
        EXPECT_EQ(regex_search(c.re, c.text, c.start, c.range, nullptr), c.expected) << c.name;
}

TEST(RegexSearch, BolFromLineStartsOnly) {
    compiled_regex re = compiled("^ab");
    // The value 1 marks a pattern that can match only at line starts. In the second text "ab"
    // occurs at 1 and 5, but the lines start at 0 and 4, so nothing is found.
    EXPECT_EQ(re.anchor, 1);
    EXPECT_EQ(regex_search(re, "x\nab", 0, 4, nullptr), 2);
    EXPECT_EQ(regex_search(re, "xab\nxab", 0, 7, nullptr), -1);
}

// A text in two parts behaves as the two joined, wherever it is cut.
TEST(RegexSearch, TwoPartsAsOne) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(b\(c*\)d)", "abccdbd"}, {R"(\(a\|b\)*\1)", "xabb"}, {R"(\<w\w*\>)", "a wow w"},
        {".*x$", "ax\nbxx"},        {"[a-c]+", "zzabcz"},       {"cab", "abcabcab"},
        {R"(\bq\B)", "q qq"},       {R"(x\')", "axx"},          {R"(^$)", "a\n\n"},
    };
    for (const auto& [pattern, text] : cases) {
        compiled_regex re = compiled(pattern);
        regex_registers whole;
        const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(text.size());
        // The search over the undivided text sets the standard for each cut. A match is required,
        // because a row that finds nothing would compare no useful registers.
        const std::ptrdiff_t expected = regex_search(re, text, 0, n, &whole);
        ASSERT_GE(expected, 0) << pattern;
        // Cuts at 0 and at the full length are included, so each part is empty once. For b\(c*\)d
        // on "abccdbd", the cut at 3 falls between the two "c" characters, and the group must
        // still be 2,4.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            SCOPED_TRACE(std::string(pattern) + " cut at " + std::to_string(cut));
            regex_registers parts;
            EXPECT_EQ(
                regex_search_split(re, text.substr(0, cut), text.substr(cut), 0, n, &parts, n),
                expected);
            for (int i = 0; i < regex_nregs; ++i) {
                EXPECT_EQ(parts.start[i], whole.start[i]);
                EXPECT_EQ(parts.end[i], whole.end[i]);
            }
            // Matching at the position just found returns the length, not the end: 4 for that
            // pattern, whose match runs from 1 to 5. This call also goes without registers.
            EXPECT_EQ(
                regex_match_split(re, text.substr(0, cut), text.substr(cut), expected, nullptr, n),
                whole.end[0] - whole.start[0]);
        }
    }
}

TEST(RegexMatch, AtOnePositionUpToStop) {
    compiled_regex bs = compiled(R"(\(b+\))");
    regex_registers regs;
    // The return value is the length matched, while registers count from the start of the text:
    // "bb" has length 2 and group 1 is 1,3. No other position is tried, so 0 fails although a
    // match begins one character later, and a position beyond the text gives -1.
    EXPECT_EQ(regex_match(bs, "abbc", 1, &regs), 2);
    EXPECT_EQ(regs.start[1], 1);
    EXPECT_EQ(regs.end[1], 3);
    EXPECT_EQ(regex_match(bs, "abbc", 0, &regs), -1);
    EXPECT_EQ(regex_match(bs, "abbc", 5, &regs), -1);
    // Nothing at or after stop is read; the text seems to end there, but
    // the end of the text is still where it is.
    compiled_regex abc = compiled("abc");
    EXPECT_EQ(regex_match_split(abc, "abc", {}, 0, nullptr, 2), -1);
    compiled_regex ab_eol = compiled("ab$");
    // A "$" is satisfied at stop, even though "c" follows in the text. The next pattern asks for
    // the true end of the text, which is 3 here, and so fails with the same stop.
    EXPECT_EQ(regex_match_split(ab_eol, "abc", {}, 0, nullptr, 2), 2);
    compiled_regex ab_end = compiled(R"(ab\')");
    EXPECT_EQ(regex_match_split(ab_end, "abc", {}, 0, nullptr, 2), -1);
    EXPECT_EQ(regex_match_split(ab_end, "ab", {}, 0, nullptr, 2), 2);
    // A backward search from beyond stop tries only the positions of its
    // range that stop leaves.
    compiled_regex a = compiled("a");
    // The range covers 6, 5 and 4, of which stop leaves 4, and the "a" at 3 is out of reach. One
    // step more in the following call finds it.
    EXPECT_EQ(regex_search_split(a, "abcabc", {}, 6, -2, nullptr, 4), -1);
    EXPECT_EQ(regex_search_split(a, "abcabc", {}, 6, -3, nullptr, 4), 3);
}

TEST(RegexTranslate, FoldsPatternAndText) {
    unsigned char fold[256];
    // There is an entry for each byte value, because both pattern and text characters are used as
    // indexes.
    for (int c = 0; c < 256; ++c) fold[c] = static_cast<unsigned char>(std::tolower(c));
    EXPECT_EQ(answer(0, "aBc", "xABC", fold), "1,4");
    EXPECT_EQ(answer(0, "[A-C]+", "zAbCd", fold), "1,4");
    // The back-reference compares translated characters, so "A" counts as a repeat of the "a" held
    // by group 1.
    EXPECT_EQ(answer(0, R"(\(a\)\1)", "xaA", fold), "1,3 1,2");
    // "A" is excluded because it folds to "a" before the set is asked, which leaves "b" at 1.
    EXPECT_EQ(answer(0, "[^a]", "Ab", fold), "1,2");
    EXPECT_EQ(answer(0, "aBc", "xABC"), "nil");
    // Word characters are judged after translation too, by the search's
    // first-character map and by the matcher alike.
    unsigned char dots[256];
    // The dot is turned into a letter and the rest stays as it is. \w+ then runs across the dot in
    // "a.b", and \W has to pass over the dot and take the hyphen at 1.
    for (int c = 0; c < 256; ++c) dots[c] = static_cast<unsigned char>(c == '.' ? 'z' : c);
    EXPECT_EQ(answer(0, R"(\w+)", "-a.b-", dots), "1,4");
    EXPECT_EQ(answer(0, R"(\W)", ".-", dots), "1,2");
}

TEST(RegexFastmap, FirstCharactersAndEmptyMatches) {
    const struct {
        std::string_view pattern;
        std::string_view starts;  // the characters in the map
        // can_be_empty is 1 for "a*", whose map holds just "a" although it also matches where no
        // "a" stands, so the map alone must not rule out positions for such a pattern. For "a*$"
        // it is 2 and the map holds the line end too. An anchor of 1 means line start, 2 text
        // start.
        int can_be_empty, anchor;
    } cases[] = {
        {R"(a\|b)", "ab", 0, 0},        {"[x-z]q", "xyz", 0, 0},   {"a*", "a", 1, 0},
        {"a*$", "\na", 2, 0},           {R"(^a)", "a", 0, 1},      {R"(\`a)", "a", 0, 2},
        {R"(\(c\|d*\)e)", "cde", 0, 0}, {R"(\(x\)\1)", "x", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern));
        std::array<char, 256> map;
        // A nonzero filler, so that entries the function fails to clear show up as extra starting
        // characters.
        map.fill(9);
        compiled_regex re;
        // The caller provides the map's 256 bytes, and the pattern just points at them. Compiling
        // leaves the map marked as not valid; regex_compile_fastmap fills it from the compiled
        // code, so it has to come second.
        re.fastmap = map.data();
        ASSERT_EQ(regex_compile(c.pattern, re), nullptr);
        EXPECT_FALSE(re.fastmap_valid);
        regex_compile_fastmap(re);
        EXPECT_TRUE(re.fastmap_valid);
        std::string starts;
        // Bytes are visited in rising order, so the expected strings are sorted by value, with the
        // line end before "a".
        for (int ch = 0; ch < 256; ++ch)
            if (map[ch]) starts += static_cast<char>(ch);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(re.can_be_empty, c.can_be_empty);
        EXPECT_EQ(re.anchor, c.anchor);
    }
}

TEST(RegexStatic, KeepsOnePattern) {
    // Calling without a pattern asks whether one is held: an error text when there is none, null
    // when there is. The steps of this test build on one another, and the first needs the static
    // slot to be still empty.
    EXPECT_STREQ(regex_comp_static(std::nullopt), CATMSG(14520));
    EXPECT_EQ(regex_exec_static("anything"), regex_found::no);
    ASSERT_EQ(regex_comp_static("b+c"), nullptr);
    EXPECT_EQ(regex_exec_static("abbc"), regex_found::yes);
    EXPECT_EQ(regex_exec_static("abb"), regex_found::no);
    EXPECT_EQ(regex_comp_static(std::nullopt), nullptr);
    EXPECT_EQ(regex_exec_static("xbc"), regex_found::yes);
    // A pattern that fails to compile also throws away the one held before, so "abbc", which
    // matched earlier, is no longer found and the slot counts as empty again.
    EXPECT_STREQ(regex_comp_static(R"(\()"), CATMSG(14515));
    EXPECT_EQ(regex_exec_static("abbc"), regex_found::no);
    EXPECT_STREQ(regex_comp_static(std::nullopt), CATMSG(14520));
}

// A pattern that backtracks without end runs out of its budget and says so.
TEST(RegexBudget, ExponentialBacktrackingOverflows) {
    // Thirty "a" without a "b" can be shared out among the passes of the outer star in
    // exponentially many ways, and all would have to fail before "no match" is known. The answer
    // must be -2, not -1, since the search gave up without settling the question.
    const std::string thirty(30, 'a');
    compiled_regex re = compiled(R"(\(a*\)*b)");
    EXPECT_EQ(regex_search(re, thirty, 0, 30, nullptr), -2);
    EXPECT_EQ(regex_match(re, thirty, 0, nullptr), -2);
    ASSERT_EQ(regex_comp_static(R"(\(a*\)*b)"), nullptr);
    EXPECT_EQ(regex_exec_static(thirty), regex_found::overflow);
    // Other shapes of the same fault.
    for (std::string_view p : {R"(\(a\|aa\)*b)", R"(\(a*a*\)*b)", R"(\(\(a*\)*\)*b)"}) {
        compiled_regex bad = compiled(p);
        EXPECT_EQ(regex_search(bad, thirty, 0, 30, nullptr), -2) << p;
    }
    // And on a longer text, where the budget grows with the text.
    const std::string thousands(3000, 'a');
    EXPECT_EQ(regex_search(re, thousands, 0, 3000, nullptr), -2);
}

// Long texts and patterns: no recursion, no stack overflow, linear searches
// stay within the budget.
TEST(RegexLong, HundredThousandCharacters) {
    const std::size_t n = 100000;
    const std::string as(n, 'a');
    const std::string as_x = as + "x";
    std::string ab;
    for (std::size_t i = 0; i < n / 2; ++i) ab += "ab";
    // One character longer than n, so a match over the whole text ends at 100001.
    const std::string ab_c = ab + "c";
    const struct {
        std::string_view pattern;
        // A reference, to avoid a copy of a long text per row; it is bound to the strings above,
        // not to temporaries.
        const std::string& text;
        const char* expected;
    } cases[] = {
        {".*x", as_x, "0,100001"},
        {"a*x", as_x, "0,100001"},
        {R"(\(a\|b\)*c)", ab_c, "0,100001 99999,100000"},
        {R"(\(ab\)*c)", ab_c, "0,100001 99998,100000"},
        {R"(\(a*\)*x)", as_x, "0,100001 100000,100000"},
        {"a*b", as, "nil"},
        {"[a-z]*[0-9]", as, "nil"},
        {".*b", as, "nil"},
        {"ax", as_x, "99999,100001"},
        {R"(\(a\)\1*x)", as_x, "0,100001 0,1"},
    };
    // The rows expecting "nil" are the demanding ones. For "a*b", rescanning the rest of the text
    // from each start would take about 5,000,000,000 steps, yet the answer must be "nil" and not
    // "overflow". In \(a*\)*x the group ends as 100000,100000, an empty last pass just before the
    // "x".
    for (const auto& c : cases) {
        compiled_regex re = compiled(c.pattern);
        EXPECT_EQ(answer(re, c.text), c.expected) << c.pattern;
    }
    // Long patterns.
    compiled_regex literal = compiled(as);
    EXPECT_EQ(answer(literal, as_x), "0,100000");
    // Fifty thousand starred items meet two letters, so nearly all of them match nothing and the
    // pattern has to get through them to reach the "x".
    std::string stars;
    for (std::size_t i = 0; i < n / 2; ++i) stars += "a*";
    compiled_regex many = compiled(stars + "x");
    EXPECT_EQ(answer(many, "aax"), "0,3");
    // 12500 groups side by side are allowed, because the limit in ErrorTexts is on depth and each
    // group closes before the next opens. Each takes one letter from position 1 on, so the match
    // ends at 12501, and groups past the ninth leave no register.
    std::string groups;
    for (std::size_t i = 0; i < n / 8; ++i) groups += R"(\(a\|b\))";
    compiled_regex alts = compiled(groups);
    EXPECT_EQ(answer(alts, "c" + ab), "1,12501 1,2 2,3 3,4 4,5 5,6 6,7 7,8 8,9 9,10");
}

TEST(RegexHex, DigitValues) {
    // 16, one more than the largest digit, stands for "not a hex digit". The argument is an int,
    // and -1 is accepted and gives 16 as well.
    const std::pair<int, int> cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10},
                                         {'F', 15}, {'g', 16}, {'G', 16}, {' ', 16}, {-1, 16}};
    for (auto [c, v] : cases) EXPECT_EQ(hex_digit_value(c), v) << c;
}

}  // namespace
