// The script reader: line joining, comments, quotes, if/else/endif, and
// the words that end a script.
#include "shell/paths.h"
#include "shell/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/startup_fixture.h"
#include "shell/var_cmds.h"
#include "support/gui_fake.h"

namespace {

// echo prints its words; fail fails; stop asks for a stop; flags shows the
// script bits.
int echo(int, strvec& argv, msg_group*) {
    // Starts at 1 to leave out the command's own name. Words are joined with one blank, so the
    // output shows how the reader split the line: "one", a joined line and three blanks before
    // "two" print as "one two".
    std::string line;
    for (size_t i = 1; i < argv.size(); ++i) line += (i > 1 ? " " : "") + argv[i];
    print("%s\n", line.c_str());
    return 0;
}
int fail(int, strvec&, msg_group*) {
    return -1;
}
int stop(int, strvec&, msg_group*) {
    // Asks for the stop through the flag and still returns 0, so a script that ends here ends with
    // status 0.
    ov_engine().engine_flags |= EF_STOP;
    return 0;
}
int flags(int, strvec&, msg_group*) {
    // Shows the state as a command sees it in the middle of a script; "-" means that no script is
    // the current input.
    const uint32_t f = ov_engine().engine_flags;
    print("script %d input %d current %s\n", (f & EF_SCRIPT) ? 1 : 0, (f & EF_SCRIPT_INPUT) ? 1 : 0,
          script_state().input ? script_state().input->name.c_str() : "-");
    return 0;
}

constexpr CommandEntry test_rows[] = {
    {"echo", echo, 0},
    {"fail", fail, 0},
    {"stop", stop, 0},
    {"flags", flags, 0},
};

// The expected output holds the reader's reports as well as what echo prints, in the order they
// appear. The default status 0 is for scripts whose last command succeeds or that run none.
struct ScriptCase {
    const char* name;
    std::string script;
    std::string printed;  // with "@" standing for the script's name
    int status = 0;
};

// Feeds script text to the reader and collects what the commands print. SetUp registers the small
// commands above and the variable commands; run then writes the text to a file and reads it with
// read_script directly. That path skips source_stream, so tests that depend on the bits of a
// sourced script call source_stream or set the bits themselves.
class Script : public ::testing::Test {
protected:
    void SetUp() override {
        // As under a test runner: no questions and no hints.
        ov_engine().engine_flags |= EF_NOT_TTY;
        register_commands(test_rows);
        register_variable_commands();
    }

    // Runs `text` from a file, as a sourced script is read; returns the
    // status.
    int run(const std::string& text) {
        const std::string path = dir_.write("s.rc", text);
        // The stream is opened from the real path, but the reader is given the bare name "s.rc",
        // so reports do not depend on the temporary directory. `line` starts at 0 and the first
        // line is reported as 1.
        instream_ptr in = instream_open(std::fopen(path.c_str(), "r"));
        int line = 0;
        return read_script("s.rc", *in, line, nullptr);
    }

    static std::string with_name(std::string text) {
        // Searches from the start each time, which ends only because "s.rc" contains no "@"
        // itself. An expected text therefore cannot hold a literal "@".
        for (size_t p; (p = text.find('@')) != std::string::npos;) text.replace(p, 1, "s.rc");
        return text;
    }

    GuiFake gui_;
    TempDir dir_;
};

class ScriptLines : public Script, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptLines, RunAsWritten) {
    const ScriptCase& c = GetParam();
    EXPECT_EQ(run(c.script), c.status);
    EXPECT_EQ(gui_.rec().printed, with_name(c.printed));
}

// "else if 1" does not chain: the line is reported, its branch is skipped and the one endif closes
// the block. A second else does not switch back, so "if 1" with a, b and c prints only a. Block
// words must be in lower case, as "IF 0" opens no block and needs no endif, whereas "Exit" and
// "RETURN 2" do end the script.
const ScriptCase line_cases[] = {
    {"CommentAfterValue", "echo a # a remark\necho b#c\n", "a\nb\n"},
    {"HashInsideQuotes", "echo 'a # b' \"c#d\"\n", "a # b c#d\n"},
    {"BlankAndCommentLines", "\n   \n# all of it\n\t# indented\necho x\n", "x\n"},
    {"BackslashJoinsLines", "echo one \\\n   two\n", "one two\n"},
    {"BackslashAfterTrailingBlanks", "echo one \\   \ntwo\n", "one two\n"},
    {"JoinedCommentLineCutsTheRest", "echo a \\\n# a comment\necho b\n", "a\nb\n"},
    {"QuoteAcrossLinesReportedOnce", "echo 'x\ny\nz'\necho after\n",
     "@: line 1: unmatched '; the line goes on in the next one\nx\ny\nz\nafter\n"},
    {"LastLineWithoutLineEnd", "echo a\necho b", "a\nb\n"},
    // A "#" after "$" or a backslash is no comment, so the quote after it
    // opens a text that runs to the end and takes the endif with it.
    {"HashAfterDollarIsNoComment", "if 0\necho $#\"\nendif\necho after\n",
     "@: line 2: unmatched \"; the line goes on in the next one\n"
     "@: endif missing at the end of the script\n",
     -1},
    {"HashAfterBackslashIsNoComment", "if 0\necho \\#\"\nendif\necho after\n",
     "@: line 2: unmatched \"; the line goes on in the next one\n"
     "@: endif missing at the end of the script\n",
     -1},
    // An escaped quote opens nothing, as the word splitter reads it too.
    {"EscapedQuoteOpensNothing", "if 0\necho 5\\\" wide\nendif\necho after\n", "after\n"},

    {"TrueTest", "if 1\necho yes\nelse\necho no\nendif\n", "yes\n"},
    {"FalseTest", "if 0\necho yes\nelse\necho no\nendif\n", "no\n"},
    {"ComparisonTest", "if abc =~ a*c\necho match\nendif\nif 10 > 9\necho more\nendif\n",
     "match\nmore\n"},
    {"NestedBlocks", "if 1\nif 0\necho a\nelse\necho b\nendif\necho c\nelse\necho d\nendif\n",
     "b\nc\n"},
    {"NestedInSkippedBranch",
     "if 0\nif 1\necho a\nelse\necho b\nendif\nelse\necho c\nendif\necho d\n", "c\nd\n"},
    {"SecondElseSkipsToEndif", "if 1\necho a\nelse\necho b\nelse\necho c\nendif\n", "a\n"},
    {"SecondElseAfterFalseTest", "if 0\necho a\nelse\necho b\nelse\necho c\nendif\n", "b\n"},
    {"ElseWithWords", "if 0\necho a\nelse if 1\necho b\nendif\necho c\n",
     "@: line 3: else takes no words; its branch is skipped\nc\n"},
    {"ElseWithoutIf", "else\necho a\n", "@: line 1: else without if\na\n"},
    {"EndifWithoutIf", "endif\n", "@: line 1: endif without if\n", -1},
    {"UnclosedIf", "echo a\nif 1\necho b\n", "a\nb\n@: endif missing at the end of the script\n",
     -1},
    {"MalformedTestIsFalse", "if\necho a\nelse\necho b\nendif\n",
     "@: line 1: if without a test\nb\n"},
    {"KeywordsAreExactInBlocks", "if 1\nIF 0\necho a\nendif\n", "a\n"},

    {"ExitInNestedBlock", "if 1\nif 1\nexit 3\nendif\nendif\necho no\n", "", 3},
    {"ExitKeepsTheStatus", "fail\nExit\necho no\n", "", -1},
    {"ReturnWithNumber", "echo a\nRETURN 2\necho no\n", "a\n", 2},
    {"ThwartWithoutNumber", "thwart\necho no\n", "", -1},
    {"ThwartWithNumber", "thwart 5\n", "", 5},
    {"StatusOfTheLastCommand", "fail\necho a\n", "a\n", 0},
    {"FailingLastCommand", "echo a\nfail\n", "a\n", -1},
    {"StopEndsTheScript", "if 1\nstop\necho no\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScriptLines, ::testing::ValuesIn(line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Script, ThwartSetsTheFlag) {
    // Cleared first, so the 1 below can only come from this run.
    script_state().thwart_flag = 0;
    EXPECT_EQ(run("thwart\n"), -1);
    EXPECT_EQ(script_state().thwart_flag, 1);
}

TEST_F(Script, OuterPipeAndListBitsComeBack) {
    EngineState& st = ov_engine();
    // Stands for a script run inside an outer pipe and list. The pipe in the script uses the same
    // bits, and the reader has to hand them back as they were. EF_INPUT_PIPED is off before the
    // run but included in the mask, so a bit left over from the right side of the pipe is noticed.
    st.engine_flags |= EF_OUTPUT_PIPED | EF_IN_LIST;
    EXPECT_EQ(run("echo a | fail\necho b\n"), 0);
    EXPECT_EQ(st.engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED | EF_IN_LIST),
              EF_OUTPUT_PIPED | EF_IN_LIST);
}

TEST_F(Script, DeepNestingNeedsNoStack) {
    // A reader that called itself for each block would need 50000 nested calls here. The number of
    // endif lines must match exactly, since one too few ends with status -1.
    constexpr int depth = 50000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "if 1\n";
    text += "echo deep\n";
    for (int i = 0; i < depth; ++i) text += "endif\n";
    EXPECT_EQ(run(text), 0);
    EXPECT_EQ(gui_.rec().printed, "deep\n");
}

TEST_F(Script, LinesOfAFunctionBody) {
    // The lines come as a list without line ends. "echo b" is skipped by the false test, and the 4
    // given to "return" becomes the status of the whole body.
    EXPECT_EQ(run_script_lines("body", {"echo a", "if 0", "echo b", "endif", "return 4"}, nullptr),
              4);
    EXPECT_EQ(gui_.rec().printed, "a\n");
}

TEST_F(Script, SourcedScriptIsTheInputWhileItRuns) {
    // The bits are compared with their values before the call, not with zero, so the test holds
    // whatever SetUp left on. Inside the script both bits are on and the input's name is "inner";
    // afterwards the input is null again.
    const uint32_t before = ov_engine().engine_flags;
    EXPECT_EQ(source_stream("inner", instream_open(INSTREAM_TEXT, "flags")), 0);
    EXPECT_EQ(gui_.rec().printed, "script 1 input 1 current inner\n");
    EXPECT_EQ(ov_engine().engine_flags & (EF_SCRIPT | EF_SCRIPT_INPUT),
              before & (EF_SCRIPT | EF_SCRIPT_INPUT));
    EXPECT_EQ(script_state().input, nullptr);
    // A stream that could not be opened is passed as null and gives -1.
    EXPECT_EQ(source_stream("none", nullptr), -1);
}

TEST_F(Script, StopIsClearedWhenTheOutermostScriptEnds) {
    EXPECT_EQ(source_stream("a", instream_open(INSTREAM_TEXT, "stop\necho no")), 0);
    // The bit has to be gone once no script is left running, or it would end the next one as well;
    // the "yes" from script "b" shows that it runs.
    EXPECT_FALSE(ov_engine().engine_flags & EF_STOP);
    EXPECT_EQ(source_stream("b", instream_open(INSTREAM_TEXT, "echo yes")), 0);
    EXPECT_EQ(gui_.rec().printed, "yes\n");
}

// Tests of the words after expansion, which the command line's split does.
TEST_F(Script, ExpandedTests) {
    if (!expansion_available()) GTEST_SKIP() << "needs the expansion of $name and ~ in words";
    register_path_commands();  // "~" words go through expand_path
    // run calls read_script without source_stream, which would otherwise turn this bit on.
    ov_engine().engine_flags |= EF_SCRIPT_INPUT;  // as while a file is sourced
    const std::string file = dir_.write("here", "x");
    (void)set_var("home", "=", dir_.path());
    (void)set_var("v", "=", "abc");
    // With v as "abc" the =~ test is true and prints "glob", while the !~ test on the same pattern
    // prints nothing. "~/here" becomes the file made above and "~/nosuch" a missing one. The last
    // block names an unset variable in a skipped branch: status 0 and no report show that skipped
    // lines are not expanded.
    EXPECT_EQ(run("if \"$v\" =~ a*c\necho glob\nendif\n"
                  "if \"$v\" !~ a*c\necho no\nendif\n"
                  "if -e ~/here\necho exists\nendif\n"
                  "if ! -e ~/nosuch\necho missing\nendif\n"
                  "if 0\necho $no_such_variable_anywhere\nendif\n"),
              0);
    EXPECT_EQ(gui_.rec().printed, "glob\nexists\nmissing\n");
}

}  // namespace
