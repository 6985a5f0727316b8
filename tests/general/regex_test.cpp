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
    std::vector<std::string> items;
    for (int i = 0; i < regex_nregs; ++i)
        items.push_back(regs.start[i] < 0 ? "-"
                                          : std::to_string(regs.start[i]) + "," +
                                                std::to_string(regs.end[i]));
    while (items.back() == "-") items.pop_back();
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : " ") + s;
    return out;
}

std::string answer(int syntax, std::string_view pattern, std::string_view text,
                   const unsigned char* translate = nullptr) {
    const int old = regex_set_syntax(syntax);
    compiled_regex re;
    re.translate = translate;
    const char* error = regex_compile(pattern, re);
    regex_set_syntax(old);
    if (error) return "error";
    return answer(re, text);
}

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

class RegexOracle : public ::testing::TestWithParam<oracle_case> {};

TEST_P(RegexOracle, SameMatchAndRegisters) {
    const oracle_case& c = GetParam();
    EXPECT_EQ(answer(0, c.pattern, c.text), c.expected) << "pattern " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(SyntaxZero, RegexOracle, ::testing::ValuesIn(oracle_cases),
                         [](const auto& info) { return test_name(info.param.name); });

}  // namespace
