#include "general/glob.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

namespace {

struct MatchCase {
    const char* name;
    std::string string;
    std::string pattern;
    int result;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

class Match : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Match, Pattern) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(glob_match(c.string.c_str(), c.pattern.c_str()), c.result)
        << c.string.substr(0, 60) << " ~ " << c.pattern.substr(0, 60);
}

const std::string run_of_a(2000, 'a');

INSTANTIATE_TEST_SUITE_P(
    Table, Match,
    ::testing::Values(
        MatchCase{"StarInTheMiddle", "abc", "a*c", 1},
        MatchCase{"QuestionMarkTakesOne", "abc", "a?c", 1},
        MatchCase{"QuestionMarkNeedsACharacter", "ab", "ab?", 0},
        MatchCase{"Range", "abc", "[a-c]bc", 1}, MatchCase{"Alternative", "abc", "{x,a}bc", 1},
        MatchCase{"QuotedStarIsOnlyAStar", "abc", "a=*c", 0},
        MatchCase{"QuotedStarMatchesAStar", "a*c", "a=*c", 1},
        MatchCase{"UnclosedSetMatchesNothing", "abc", "[abc", 0},
        MatchCase{"CaseCounts", "abc", "ABC", 0},
        MatchCase{"StarMatchesTheEmptyString", "", "*", 1},
        MatchCase{"TrailingStars", "abc", "a**", 1},
        MatchCase{"AlternativeThenStar", "yes", "{y,Y}*", 1},
        MatchCase{"NoAlternativeFits", "Nope", "{y,Y}*", 0},
        MatchCase{"NestedAlternatives", "axyc", "a{x{y,z},q}c", 1},
        MatchCase{"NestedAlternativeNotTaken", "axc", "a{x{y,z},q}c", 0},
        MatchCase{"RangeEndingInTheBracket", "ab", "[a-]b", 0},
        MatchCase{"QuotedBracketInASet", "]", "[=]]", 1},
        MatchCase{"QuotedRangeEnd", "]", "[A-=]]", 1},
        MatchCase{"RangeOutOfOrderIsEmpty", "]", "[a-=]]", 0},
        MatchCase{"EmptySetMatchesNothing", "]", "[]", 0},
        MatchCase{"BraceInsideASetIsAMember", "{", "[{]", 1},
        MatchCase{"RangesCompareAsUnsigned", "\xe9", "[\x80-\xff]", 1},
        MatchCase{"QuoteAtTheEndIsItself", "a=", "a=", 1},
        MatchCase{"BraceAndCommaOutsideAGroupAreThemselves", "a,b}", "a,b}", 1},
        MatchCase{"UnclosedGroupMatchesNothing", "ab", "a{b,c", 0},
        MatchCase{"QuotedCommaStaysInItsAlternative", "a,b", "{a=,b}", 1},
        MatchCase{"EmptyAlternative", "ac", "a{,b}c", 1},
        MatchCase{"StarInsideAnAlternative", "axxxc", "{a*,b}c", 1},
        // A star matches also none, so an optional tail after it can be
        // left out: "file*{.txt,}" matches what "file{.txt,}" does.
        MatchCase{"StarThenAnOptionalTail", "file", "file*{.txt,}", 1},
        MatchCase{"StarThenAnAlternativeAtTheEnd", "a", "a*{,b}", 1},
        MatchCase{"SetEndsInsideItsAlternative", "a", "{[a,b}]", 0},
        MatchCase{"ManyStarsWithoutTheLastLetter", std::string(64, 'a'), "*a*a*a*a*a*a*b", 0},
        MatchCase{"ManyStarsOverALongRun", run_of_a + "b", "*a*a*a*a*a*a*a*a*a*a*b", 1},
        MatchCase{"ManyStarsOverALongRunThatFails", run_of_a, "*a*a*a*a*a*a*a*a*a*a*b", 0},
        MatchCase{"AlternativesUnderStars", run_of_a + "c",
                  "*{a,b}*{a,b}*{a,b}*{a,b}*{a,b}*{a,b}*c", 1},
        MatchCase{"DeeplyNestedGroups", "x",
                  std::string(20000, '{') + "x" + std::string(20000, '}'), 1},
        MatchCase{"ManyAlternatives", "w999",
                  [] {
                      std::string p = "{";
                      for (int i = 0; i < 1000; ++i) p += "w" + std::to_string(i) + ",";
                      p.back() = '}';
                      return p;
                  }(),
                  1}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// Random patterns of stars, question marks, sets and nested alternatives,
// built together with the brace-free patterns they stand for.  The C
// library's fnmatch judges each of those; the pattern must match exactly
// when one of them does.
struct Generated {
    std::string pattern;
    std::vector<std::string> expansions;
};

Generated generate(std::mt19937& gen, int depth) {
    static const char* const atoms[] = {"a", "b", "?", "*", "[ab]", "[b-c]", "=*"};
    static const char* const plain[] = {"a", "b", "?", "*", "[ab]", "[b-c]", "\\*"};
    Generated g{"", {""}};
    const int length = static_cast<int>(gen() % 5);
    for (int k = 0; k < length; ++k) {
        if (depth < 2 && gen() % 4 == 0) {
            const int alts = 1 + static_cast<int>(gen() % 3);
            std::string text = "{";
            std::vector<std::string> options;
            for (int a = 0; a < alts; ++a) {
                Generated inner = generate(gen, depth + 1);
                text += (a ? "," : "") + inner.pattern;
                options.insert(options.end(), inner.expansions.begin(), inner.expansions.end());
            }
            g.pattern += text + "}";
            std::vector<std::string> product;
            for (const std::string& head : g.expansions)
                for (const std::string& tail : options) product.push_back(head + tail);
            g.expansions = std::move(product);
        } else {
            const size_t pick = gen() % std::size(atoms);
            g.pattern += atoms[pick];
            for (std::string& e : g.expansions) e += plain[pick];
        }
    }
    return g;
}

TEST(Match, AgreesWithFnmatchOnRandomPatterns) {
    std::mt19937 gen(7);
    for (int round = 0; round < 3000; ++round) {
        const Generated g = generate(gen, 0);
        std::string s;
        for (size_t n = gen() % 9; n > 0; --n) s += "abc*"[gen() % 4];
        bool want = false;
        for (const std::string& e : g.expansions)
            want = want || fnmatch(e.c_str(), s.c_str(), 0) == 0;
        ASSERT_EQ(glob_match(s.c_str(), g.pattern.c_str()), want ? 1 : 0)
            << '"' << s << "\" ~ " << g.pattern;
    }
}

TEST(Match, NullArgumentsNeverMatch) {
    EXPECT_EQ(glob_match(nullptr, "*"), 0);
    EXPECT_EQ(glob_match("a", nullptr), 0);
}

}  // namespace
