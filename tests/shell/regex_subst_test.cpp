// Replacing the first match of a pattern in a list of words.
#include "shell/regex_subst.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs regex_subst over a table and checks the outcome, the error text and the whole word list
// afterwards. The range runs from `first` up to but not including `last`, both indexes into
// `words`: 1, 1 is empty and 0, 3 covers three words. Rows that end in no_match or error repeat
// the input in `expected`, which shows that a failed call leaves the words alone.
struct SubstCase {
    const char* name;
    strvec words;
    size_t first, last;
    const char* pattern;
    const char* replacement;
    subst_outcome outcome;
    strvec expected;  // the words afterwards
};

class RegexSubst : public ::testing::TestWithParam<SubstCase> {};

TEST_P(RegexSubst, ReplacesTheFirstMatch) {
    const SubstCase& c = GetParam();
    // regex_subst edits the list it is given, and the table row is const, so the call works on a
    // copy.
    strvec words = c.words;
    SubstResult r = regex_subst(words, c.first, c.last, c.pattern, c.replacement);
    EXPECT_EQ(r.outcome, c.outcome) << r.error;
    // The error text has to be there exactly when the outcome is error; no_match is not an error
    // and leaves it empty.
    EXPECT_EQ(r.error.empty(), c.outcome != subst_outcome::error);
    EXPECT_EQ(words, c.expected);
}

const strvec abc = {"aXbX", "cX"};
// No "b" follows the thirty letters, so \(a*\)*b can only fail after trying the many ways to share
// them out between the two stars. The matcher has to give up with an error here, not answer
// no_match.
const strvec thirty_a = {std::string(30, 'a')};

// clang-format off
const SubstCase subst_cases[] = {
    {"first_match_of_first_word_that_has_one", {"no", "aXbX", "cX"}, 0, 3, "X", "_",
     subst_outcome::replaced, {"no", "a_bX", "cX"}},
    {"range_leaves_the_words_before_it", abc, 1, 2, "X", "_",
     subst_outcome::replaced, {"aXbX", "c_"}},
    {"range_end_is_clipped", abc, 1, 9, "X", "_",
     subst_outcome::replaced, {"aXbX", "c_"}},
    {"repetition_takes_the_longest_first", {"abbbc"}, 0, 1, "b+", "_",
     subst_outcome::replaced, {"a_c"}},
    {"group_and_alternation", {"one two"}, 0, 1, "\\(tw\\|on\\)e", "3",
     subst_outcome::replaced, {"3 two"}},
    {"empty_match_at_the_start", {"abc"}, 0, 1, "x*", "_",
     subst_outcome::replaced, {"_abc"}},
    {"replacement_is_taken_literally", {"abc"}, 0, 1, "\\(b\\)", "&\\1",
     subst_outcome::replaced, {"a&\\1c"}},
    {"anchored_at_the_end", {"a.a.a"}, 0, 1, "a$", "z",
     subst_outcome::replaced, {"a.a.z"}},
    {"no_match_changes_nothing", abc, 0, 2, "Y", "_",
     subst_outcome::no_match, abc},
    {"empty_range", abc, 1, 1, "X", "_",
     subst_outcome::no_match, abc},
    {"pattern_that_does_not_compile", abc, 0, 2, "\\(X", "_",
     subst_outcome::error, abc},
    {"pattern_too_complex_is_an_error", thirty_a, 0, 1, "\\(a*\\)*b", "_",
     subst_outcome::error, thirty_a},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Table, RegexSubst, ::testing::ValuesIn(subst_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegexSubstErrors, SayWhatWentWrong) {
    strvec words = thirty_a;
    EXPECT_EQ(regex_subst(words, 0, 1, "\\(a*\\)*b", "").error,
              "regular expression \\(a*\\)*b: too complex to match");
    EXPECT_EQ(regex_subst(words, 0, 1, "[a", "").error,
              "regular expression: the pattern ends inside an escape or a set");
}

}  // namespace
