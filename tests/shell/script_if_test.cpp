// The tests of "if": keywords, numbers, files, comparisons and negation.
#include "shell/script_if.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/engine_state.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/startup_fixture.h"
#include "support/gui_fake.h"

namespace {

// Evaluates word lists with eval_if_test and compares the value, the malformed mark and the
// printed report. An empty `report` means a well-formed test; any other text means the test must
// be marked malformed, be false and print exactly that. The keyword and folder tests further down
// change engine state or install a callback, which a table row cannot do.
struct IfCase {
    const char* name;
    std::vector<std::string> words;  // after "if"; "{dir}" stands for a directory with files
    bool value;
    std::string report = "";  // printed, for a malformed test
};

class IfTest : public ::testing::TestWithParam<IfCase> {
protected:
    // These two files serve -e and -z; "nosuch" is deliberately never made. "{dir}/full/x" goes
    // through a regular file and must count as missing too.
    void SetUp() override {
        (void)dir_.write("empty", "");
        (void)dir_.write("full", "text");
    }
    strvec words(const std::vector<std::string>& in) {
        strvec out;
        // `w` is a copy, so the placeholder stays in the shared table. It is replaced once per
        // word.
        for (std::string w : in) {
            if (size_t p = w.find("{dir}"); p != std::string::npos) w.replace(p, 5, dir_.path());
            out.push_back(w);
        }
        return out;
    }
    GuiFake gui_;
    TempDir dir_;
};

TEST_P(IfTest, Evaluates) {
    const IfCase& c = GetParam();
    const strvec w = words(c.words);
    IfResult r = eval_if_test(w, "t.rc", 7);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.malformed, !c.report.empty());
    EXPECT_EQ(gui_.rec().printed, c.report);
}

// Negation is not a plain reversal: an unknown word is false, and so is its negation. The count in
// a comparison report includes the "if" itself, so {"a", "=="} is reported as 3 words. Two numbers
// are compared by value, which makes 10 greater than 9 and 007 equal to 7, where a comparison of
// characters would say otherwise.
const IfCase if_cases[] = {
    {"ZeroIsFalse", {"0"}, false},
    {"NegatedZeroIsTrue", {"!0"}, true},
    {"NegationAsWord", {"!", "0"}, true},
    {"DigitsAreNonZero", {"007"}, true},
    {"LeadingDigitThenText", {"3rd"}, true},
    {"HugeNumberStaysNonZero", {"99999999999999999999999"}, true},
    {"UnknownWordIsFalse", {"whatever"}, false},
    {"UnknownWordNegatedIsFalse", {"!whatever"}, false},
    {"KeywordIsShell", {"is_shell"}, false},
    {"KeywordNegated", {"!", "is_gui"}, true},
    {"NegatedTestIgnoresTheRest", {"!", "0", "==", "1"}, true},

    {"FileExists", {"-e", "{dir}/full"}, true},
    {"FileMissing", {"-e", "{dir}/nosuch"}, false},
    {"DirectoryOnPathMissing", {"-e", "{dir}/nosuch/x"}, false},
    {"PathThroughAFileIsMissing", {"-e", "{dir}/full/x"}, false},
    {"NegatedFileTest", {"!", "-e", "{dir}/nosuch"}, true},
    {"NegatedFileTestInOneWord", {"!-e", "{dir}/full"}, false},
    {"EmptyFile", {"-z", "{dir}/empty"}, true},
    {"FullFileIsNotEmpty", {"-z", "{dir}/full"}, false},
    {"MissingFileIsNotEmpty", {"-z", "{dir}/nosuch"}, false},
    {"NoFolderTestYet", {"-F", "{dir}/full"}, false},
    {"FileTestWithTwoFiles", {"-e", "a", "b"}, false, "t.rc: line 7: -e takes one file name\n"},
    {"NegatedFileTestWithTwoFiles",
     {"!", "-e", "a", "b"},
     false,
     "t.rc: line 7: -e takes one file name\n"},

    {"NumbersCompareAsNumbers", {"10", ">", "9"}, true},
    {"NumberAgainstTextIsNoOrder", {"10", ">", "abc"}, false},
    {"TextsCompareByCode", {"abc", "<", "abd"}, true},
    {"LessOrEqual", {"abc", "<=", "abc"}, true},
    {"GreaterOrEqualNumbers", {"5", ">=", "6"}, false},
    {"EqualNumbersWrittenApart", {"007", "==", "7"}, true},
    {"EqualTexts", {"abc", "==", "abc"}, true},
    {"NumberAndTextAreUnequal", {"1", "!=", "one"}, true},
    {"NegativeNumbers", {"-5", "<", "-2"}, true},
    // 70000 and 4464 differ by exactly 65536: no width folds one onto the
    // other.
    {"NoNumberWraps", {"70000", "==", "4464"}, false},
    {"GlobMatches", {"abc", "=~", "a*c"}, true},
    {"GlobFails", {"abd", "=~", "a*c"}, false},
    {"GlobNegated", {"abc", "!~", "a*c"}, false},
    {"GlobAlternatives", {"b.txt", "=~", "{a,b}.txt"}, true},
    {"GlobTildeOperatorLast", {"abc", "~", "a?c"}, true},

    {"NoTest", {}, false, "t.rc: line 7: if without a test\n"},
    {"EmptyWord", {""}, false, "t.rc: line 7: if without a test\n"},
    {"BangAlone", {"!"}, false, "t.rc: line 7: nothing to negate after \"!\"\n"},
    {"TwoWords",
     {"a", "=="},
     false,
     "t.rc: line 7: a comparison is \"if left operator right\", not 3 words\n"},
    {"FiveWords",
     {"a", "==", "b", "c"},
     false,
     "t.rc: line 7: a comparison is \"if left operator right\", not 5 words\n"},
    {"UnknownOperator", {"a", "=", "b"}, false, "t.rc: line 7: = is no operator of a comparison\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IfTest, ::testing::ValuesIn(if_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IfKeywords, FollowTheEngine) {
    GuiFake gui;
    EngineState& st = ov_engine();
    // Evaluates a single keyword and looks at its value alone, so a malformed test would look the
    // same as a false one.
    auto test = [](const char* word) {
        strvec w{word};
        return eval_if_test(w, "k", 1).value;
    };
    EXPECT_FALSE(test("redirect"));
    // The state builds up from here, so the order of the checks matters. These bits turn on
    // "redirect", "is_shell" and "is_sending", while "is_gui" stays false until gui_mode is set.
    st.engine_flags |= EF_NOT_TTY | EF_INTERACTIVE | EF_SEND_MODE;
    EXPECT_TRUE(test("redirect"));
    EXPECT_TRUE(test("is_shell"));
    EXPECT_TRUE(test("is_sending"));
    EXPECT_FALSE(test("is_gui"));
    st.gui_mode = 1;
    EXPECT_TRUE(test("is_gui"));
    EXPECT_TRUE(test("istool"));
    EXPECT_FALSE(test("hdrs_only"));
    // "hdrs_only" depends on the start-up argument in init_state, not on the engine's flags, so it
    // was still false with everything above set.
    init_state().hdrs_only_arg = ":a";
    EXPECT_TRUE(test("hdrs_only"));
    EXPECT_FALSE(test("is_vesk"));
}

TEST(IfFolder, AskTheFolders) {
    GuiFake gui;
    std::string asked;
    // The callback's number is not taken as a plain truth value: 8 for "mbox" makes -F true, but 1
    // for another path leaves it false. `asked` records the path to show that it arrives
    // unchanged.
    set_folder_test([&](const std::string& path) {
        asked = path;
        return path == "mbox" ? 8 : 1;
    });
    strvec w{"-F", "mbox"};
    EXPECT_TRUE(eval_if_test(w, "f", 1).value);
    EXPECT_EQ(asked, "mbox");
    w[1] = "other";
    EXPECT_FALSE(eval_if_test(w, "f", 1).value);
}

}  // namespace
