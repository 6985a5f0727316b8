// Variable expansion: the references of a command line, read back by the
// expanding split as the commands see them.
#include "shell/expand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/argv.h"
#include "shell/arith.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/expand_magic.h"
#include "shell/function_frame.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_cmds.h"
#include "shell/var_hooks.h"
#include "support/gui_fake.h"

using namespace std::string_literals;

namespace {

// A message that the references $%fmt and $[fmt] read: each format stands
// for a text of its own.
const std::string subject = "hi; rm -rf ~ | x $x";

// Every format gets a value here, if only an empty one, so a test of a failing message reference
// has to put another hook in place. The texts hold separators, quotes and a leading "~" because
// those are what a wrong expansion would act on.
std::optional<std::string> message_stand_in(std::string_view fmt) {
    if (fmt == "%s") return subject;
    if (fmt == "%e") return std::string();
    if (fmt == "%q") return "it's \"quoted\""s;
    if (fmt == "%t") return "~root"s;
    return "fmt:" + std::string(fmt);
}

// Stores in the set_options list, which is where the references of these tests find their values;
// a name not stored here, such as "nosuch", counts as unset.
void store(const char* name, const char* value) {
    option_list_add(OptionListId::set_options, name, value);
}

// Gives each test the same variables, last status, last output and message hook, with the
// recording GUI in place. Derived fixtures add to this set-up, so a value changed here can change
// what their tests expect.
class Expand : public ::testing::Test {
protected:
    void SetUp() override {
        store("x", "one");
        store("y", "a b");
        store("e", "");
        store("p", "c:\\mail\\inbox");
        store("u", "/usr/lib/x");
        store("U", "MiXed");
        store("l", "a, b, c");
        store("w", "one two three");
        store("odd", "a;b|c 'd' \"e\"");
        // The value looks like a reference itself: "$ref" must give the text "$x", not "one".
        store("ref", "$x");
        // A stored variable of a read-only name is never read.
        store("status", "99");
        // "$status" has to give this 3; a 99 would mean that the stored variable was read.
        ov_engine().last_status = 3;
        ov_engine().output_text = "1-3";
        var_hooks().message_format = message_stand_in;
    }

    // The words the line expands and splits into, or nothing when the
    // expansion failed.
    static std::optional<strvec> words(std::string_view line) {
        // The same two steps a command line goes through: the references are replaced first, then
        // the result is split. The messages of a failed expansion land in the recording GUI, not
        // in the return value.
        std::optional<std::string> text = expand_vars_str(line);
        if (!text) return std::nullopt;
        auto split = mk_argv(*text, true);
        // A split without a result becomes an empty list, so that nullopt from this function means
        // one thing only: the expansion failed.
        return split ? split->words : strvec{};
    }

    // A member, so the record starts anew with each test. Within one test the printed text adds
    // up, which is why later checks repeat the earlier messages.
    GuiFake gui;
};

struct ExpandCase {
    const char* name;
    std::string line;
    std::optional<strvec> words;  // nothing: the expansion fails
    // Empty unless a row says otherwise, so a row that expects words also checks that nothing was
    // printed.
    std::string printed = "";
};

class ExpandTable : public Expand, public ::testing::WithParamInterface<ExpandCase> {};

// The comparison is between optionals: a failed expansion and one that leaves no words are
// different results, and a row must name the right one.
TEST_P(ExpandTable, GivesTheWords) {
    const ExpandCase& c = GetParam();
    EXPECT_EQ(words(c.line), c.words);
    EXPECT_EQ(gui.rec().printed, c.printed);
}

// The rows read "subject" while they are built at start-up, so this table must stay below it in
// the same file. An empty unquoted result leaves no word: in "$w:2 $w:4 $w:0" words count from 1,
// so 4 and 0 find nothing and only "two" remains. A modifier is its first letter, and the letters
// after it are swallowed: "$p:tail" is "$p:t". A test takes only the membership modifier, so
// "$?x:h" is "1" followed by the text ":h".
const std::vector<ExpandCase> expand_cases = {
    {"DollarAtTheEnd", "a $", strvec{"a", "$"}},
    {"DollarBeforeABlank", "a $ b", strvec{"a", "$", "b"}},
    {"Variable", "$x", strvec{"one"}},
    {"BracedVariableJoinsTheTextAfterIt", "${x}y", strvec{"oney"}},
    {"NameEndsAtAPunctuation", "$x.y", strvec{"one.y"}},
    {"UnsetVariable", "a $nosuch b", std::nullopt, "nosuch is not set\n"},
    {"TestOfSetAndUnset", "$?x $?nosuch ${?x} ${?nosuch} $?e", strvec{"1", "0", "1", "0", "1"}},
    {"EmptyValueLeavesNoWord", "a $e b", strvec{"a", "b"}},
    {"EmptyValueInQuotesIsAWord", "a \"$e\" b", strvec{"a", "", "b"}},
    {"BlanksOfAnUnquotedValueSplit", "$y", strvec{"a", "b"}},
    {"BlanksOfAQuotedValueStay", "\"${y}\"", strvec{"a b"}},
    {"SingleQuotesKeepTheReference", "'$x' \"'$x'\"", strvec{"$x", "'one'"}},
    {"BackslashKeepsTheReference", "\\$x", strvec{"\\$x"}},
    {"BackslashInDoubleQuotesDoesNot", "\"\\$x\"", strvec{"\\one"}},
    {"SeparatorsAndQuotesOfAValueAreText", "$odd", strvec{"a;b|c", "'d'", "\"e\""}},
    {"SeparatorsOfAValueInDoubleQuotes", "\"$odd\"", strvec{"a;b|c 'd' \"e\""}},
    {"AValueIsNotExpandedAgain", "$ref", strvec{"$x"}},
    // Outside a user function.
    {"ArgumentCountOutsideAFunction", "$#", strvec{"0"}},
    {"ArgumentsOutsideAFunction", "a $* b", strvec{"a", "b"}},
    {"PositionalOutsideAFunction", "$1", std::nullopt, "1 is not set\n"},
    {"TestOfAPositionalOutsideAFunction", "$?1", strvec{"0"}},
    {"PositionalFollowedByALetter", "$1x", std::nullopt, "$1x: malformed variable reference\n"},
    {"FrameVariablesOutsideAFunction", "$?argc $?argv $?input", strvec{"0", "0", "0"}},
    // Modifiers.
    {"TailOfABackslashPath", "$p:t", strvec{"inbox"}},
    {"HeadOfABackslashPath", "$p:h", strvec{"c:\\mail"}},
    {"HeadAndTailOfASlashPath", "$u:h $u:t", strvec{"/usr/lib", "x"}},
    {"PathModifiersWithoutASeparator", "$x:h $x:t", strvec{"one", "one"}},
    {"UpperAndLowerCase", "$p:u ${U:l}", strvec{"C:\\MAIL\\INBOX", "mixed"}},
    {"OnlyTheFirstLetterCounts", "$p:tail", strvec{"inbox"}},
    {"ChainedModifiers", "$p:h:t", strvec{"mail"}},
    {"UnknownModifier", "$p:x", std::nullopt, "unknown modifier \":x\" in a variable reference\n"},
    {"ColonBeforeABlankIsText", "$x: done", strvec{"one:", "done"}},
    {"NthWord", "$w:2 $w:4 $w:0", strvec{"two"}},
    {"MembershipFindsTheWord", "$l:(b) $l:(B)", strvec{"b", "B"}},
    {"MembershipMisses", "a $l:(d) b", strvec{"a", "b"}},
    {"MembershipTest", "$?l:(b) $?l:(d) $?nosuch:(b)", strvec{"1", "0", "0"}},
    {"TestTakesNoOtherModifier", "$?x:h", strvec{"1:h"}},
    {"MembershipOfAnUnsetVariable", "$nosuch:(b)", std::nullopt, "nosuch is not set\n"},
    {"BracedModifier", "${p:t}x", strvec{"inboxx"}},
    // Malformed references.
    {"MissingCloseBrace", "${x", std::nullopt, "${x: malformed variable reference\n"},
    {"TwoTests", "$?{?x}", std::nullopt, "$?{?x}: malformed variable reference\n"},
    {"TextBeforeTheCloseBrace", "${x y}", std::nullopt, "${x: malformed variable reference\n"},
    {"OtherFirstCharacter", "$-", std::nullopt, "$-: malformed variable reference\n"},
    {"BracedPidTakesNothingElse", "${$x}", std::nullopt, "${$x}: malformed variable reference\n"},
    {"UnclosedFormat", "$[%s", std::nullopt, "$[%s: malformed variable reference\n"},
    {"BlankInABracketFormat", "$[%s x]", std::nullopt, "$[%s: malformed variable reference\n"},
    // Values from the current message are one word each, whatever they hold.
    {"MessageValueIsOneWord", "$[%s]", strvec{subject}},
    {"PercentFormatIsOneWord", "a $%s b", strvec{"a", subject, "b"}},
    {"PercentFormatEndsAtAQuote", "$%s\"y\"", strvec{subject + "y"}},
    {"MessageValueInDoubleQuotes", "\"<$[%s]>\"", strvec{"<" + subject + ">"}},
    {"EmptyMessageValueIsAWord", "a $[%e] b", strvec{"a", "", "b"}},
    {"QuotesOfAMessageValue", "$[%q] \"$[%q]\"", strvec{"it's \"quoted\"", "it's \"quoted\""}},
    {"TestOfAMessageValue", "$?[%s] $?[%e]", strvec{"1", "0"}},
    {"BracedFormats", "${%s} ${[%q]:u}", strvec{subject, "IT'S \"QUOTED\""}},
    // Folder formats: without folders only a format without "%" has a value.
    {"LineEndFormatNeedsNoFolder", "\"a$(\\n)b$(\\t)c\"", strvec{"a\nb\tc"}},
    {"FolderFormatWithoutAFolder", "$(%f)", std::nullopt, "%f: there is no current folder\n"},
    {"TestOfAFolderFormatWithoutAFolder", "$?(%f)", strvec{"0"}},
    // Read-only variables.
    {"AStoredVariableCannotShadowAReadOnlyOne", "$status", strvec{"3"}},
    {"OutputIsTheLastCommandsText", "$output", strvec{"1-3"}},
    {"TheTerminalIsNoWindow", "$is_gui $is_mswin $istool", strvec{"0", "0", "0"}},
};

INSTANTIATE_TEST_SUITE_P(Table, ExpandTable, ::testing::ValuesIn(expand_cases),
                         [](const ::testing::TestParamInfo<ExpandCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// The braces may hold the second "$" and no more; the table has "${$x}" as a malformed reference.
TEST_F(Expand, ProcessNumber) {
    const std::string pid = std::to_string(getpid());
    EXPECT_EQ(words("$$ ${$}"), (strvec{pid, pid}));
}

TEST_F(Expand, PositionalParametersOfTheCurrentFunction) {
    // "$#" leaves out the function's name and gives 2, while "$argc" counts it and gives 3. Inside
    // a function "$3" past the last argument is empty and leaves no word, whereas outside one "$1"
    // fails the expansion.
    FrameScope frame({"fn", "first arg", "second"}, "1-3");
    EXPECT_EQ(words("$# $0 $3 \"$*\" \"$1\" $?3 $?2"),
              (strvec{"2", "fn", "first arg second", "first arg", "0", "1"}));
    EXPECT_EQ(words("$argc \"$argv\" $input"), (strvec{"3", "first arg second", "1-3"}));
    {
        // The inner frame hides the outer one completely: "$1" and the input are unset, not
        // inherited. Its end at the closing brace brings the outer arguments back, which the last
        // check reads.
        FrameScope inner({"g"});
        EXPECT_EQ(words("$# $0 $?1 $?input"), (strvec{"0", "g", "0", "0"}));
    }
    EXPECT_EQ(words("$2"), (strvec{"second"}));
}

TEST_F(Expand, WithoutACurrentMessage) {
    var_hooks().message_format = [](std::string_view) { return std::optional<std::string>(); };
    EXPECT_EQ(words("$[%s]"), std::nullopt);
    EXPECT_EQ(words("$?[%s]"), (strvec{"0"}));
    // A missing hook must act like a hook that has no message to read: the same failure and the
    // same text.
    var_hooks().message_format = nullptr;
    EXPECT_EQ(words("a $%s"), std::nullopt);
    // Two messages for three expansions: the test form "$?[%s]" answers "0" and prints nothing.
    EXPECT_EQ(gui.rec().printed,
              "%s: there is no current message\n%s: there is no current message\n");
}

TEST_F(Expand, FolderFormatsGoThroughTheHook) {
    std::vector<std::string> asked;
    var_hooks().folder_format = [&](std::string_view fmt) {
        asked.emplace_back(fmt);
        return std::optional<std::string>("+in box");
    };
    // The backslash and "n" inside the parentheses reach the hook as a real line end. The blank in
    // the hook's answer does not split the word, though the reference is unquoted.
    EXPECT_EQ(words("$(%f\\n)"), (strvec{"+in box"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"%f\n"}));
}

// Expansion stops at the first ";" that separates commands: the rest is
// expanded only when its turn comes.
TEST_F(Expand, TheRestAfterASeparatorIsLeftAsWritten) {
    // The first three ";" are quoted or escaped and separate nothing; the fourth ends the
    // expansion. "$nosuch" behind it is not looked up, so there is no failure and no message.
    std::string text = "echo $x \";\" ';' \\; ; echo $nosuch ; $y";
    ASSERT_TRUE(expand_vars(text));
    EXPECT_EQ(text, "echo one \";\" ';' \\; ; echo $nosuch ; $y");
    EXPECT_EQ(gui.rec().printed, "");

    // On failure the caller's string must be left as it was, without a half-expanded text in it.
    std::string failing = "echo $nosuch ; echo $x";
    EXPECT_FALSE(expand_vars(failing));
    EXPECT_EQ(failing, "echo $nosuch ; echo $x");

    // Starts at the "$", offset 4, and stops at the ";" at offset 7. The stop counts in the line
    // as written, not in the result: the three characters "$x " became the four of "one ". A
    // caller can go on from there whatever length the values have.
    std::optional<ExpandedPart> part = expand_part("a ; $x ; b", 4);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->text, "one ");
    EXPECT_EQ(part->stop, 7u);
}

class Tilde : public Expand {
protected:
    void SetUp() override {
        // The override replaces the base set-up, so it has to be called for the variables and the
        // message hook to be there.
        Expand::SetUp();
        // Reads "home" at the time of the call, so a test can still change it after the set-up.
        // The error text is set only for an unknown user, and the expansion prints it after the
        // word.
        var_hooks().expand_path = [this](std::string_view word, std::string& error) {
            asked.emplace_back(word);
            if (word == "~") return std::optional<std::string>(home);
            if (word == "~root") return std::optional<std::string>("/root");
            error = "no such user";
            return std::optional<std::string>();
        };
    }
    std::string home = "/home/me";
    std::vector<std::string> asked;
};

TEST_F(Tilde, BeginningAWordOutsideQuotes) {
    // The hook gets only the part before the first slash or backslash, and the rest is joined to
    // its answer: "~root\y" asks for "~root" and gives "/root\y". Of the eight words four are
    // asked about; a "~" that is quoted, escaped or inside a word is not.
    EXPECT_EQ(words("~/m ~ a~ '~' \"~\" \\~ ~root/x ~root\\y"),
              (strvec{"/home/me/m", "/home/me", "a~", "~", "~", "\\~", "/root/x", "/root\\y"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"~", "~", "~root", "~root"}));
}

TEST_F(Tilde, APathWithBlanksStaysOneWord) {
    home = "/home/my dir";
    // Unlike the blanks of an unquoted variable such as "$y", those of a path do not split the
    // word.
    EXPECT_EQ(words("~/m"), (strvec{"/home/my dir/m"}));
}

TEST_F(Tilde, AFailedPathFailsTheExpansion) {
    EXPECT_EQ(words("ls ~nosuch/x"), std::nullopt);
    EXPECT_EQ(gui.rec().printed, "~nosuch: no such user\n");
}

TEST_F(Tilde, AMessageValueIsNoPath) {
    EXPECT_EQ(words("$[%t] \"$[%t]\""), (strvec{"~root", "~root"}));
    // The value begins with "~", but the hook must not even be asked: text from a message is data.
    EXPECT_TRUE(asked.empty());
}

TEST_F(Tilde, WithoutTheHookTheWordStays) {
    // A missing path hook is no failure, in contrast to a missing message hook: the word is kept
    // as typed.
    var_hooks().expand_path = nullptr;
    EXPECT_EQ(words("~/m ~root"), (strvec{"~/m", "~root"}));
}

// The expansion as command lines run it: each part after a ";" is expanded
// when its turn comes, and a failed reference runs nothing of its part.
struct Call {
    strvec argv;
    // The engine's flags while the command ran, copied then because the pipe bits are a matter of
    // that moment.
    uint32_t flags;
};
std::vector<Call> calls;

// Stands in for a real command: it succeeds and keeps what it was given, so the tests see the
// words after expansion and splitting.
int rec(int, strvec& argv, msg_group*) {
    calls.push_back({argv, ov_engine().engine_flags});
    return 0;
}

const CommandEntry rec_rows[] = {{"rec", rec, 0}};

class ExpandingSplit : public Expand {
protected:
    void SetUp() override {
        Expand::SetUp();
        register_variable_commands();
        register_arith_commands();
        register_commands(rec_rows);
        // The list is shared by all tests of this program file, so calls of an earlier test must
        // go first.
        calls.clear();
    }
    void TearDown() override { msgout_set_var_lookup(nullptr); }

    std::vector<strvec> argvs() const {
        std::vector<strvec> out;
        for (const Call& c : calls) out.push_back(c.argv);
        return out;
    }
};

TEST_F(ExpandingSplit, ALaterPartSeesWhatTheCommandsBeforeItDid) {
    // "v" is unset when the line starts, so expanding the whole line at once would fail. The two
    // sides of the "|" belong to one part and are expanded together, after the second "set"; both
    // see 2.
    EXPECT_EQ(cmd_line("set v=1 ; rec $v ; set v=2 ; rec $v | rec $v", nullptr), 0);
    EXPECT_EQ(argvs(), (std::vector<strvec>{{"rec", "1"}, {"rec", "2"}, {"rec", "2"}}));
}

TEST_F(ExpandingSplit, AFailedReferenceRunsNothingOfItsPart) {
    // The whole pipeline is expanded before its first command starts, so "rec a" does not run
    // although its own words are fine.
    EXPECT_EQ(cmd_line("rec a | rec $nosuch", nullptr), -1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(ov_engine().last_status, -1);

    // The failure also gives up what follows: "rec a" has already run, but neither "rec b" nor
    // "rec c" does.
    EXPECT_EQ(cmd_line("rec a ; rec $nosuch | rec b ; rec c", nullptr), -1);
    EXPECT_EQ(argvs(), (std::vector<strvec>{{"rec", "a"}}));
    EXPECT_EQ(ov_engine().last_status, -1);
    EXPECT_EQ(gui.rec().printed, "nosuch is not set\nnosuch is not set\n");
}

TEST_F(ExpandingSplit, CalcOfAnUnsetVariableRunsNothing) {
    EXPECT_EQ(cmd_line("calc $nosuch", nullptr), -1);
    EXPECT_EQ(gui.rec().printed, "nosuch is not set\n");
    EXPECT_EQ(cmd_line("set n=20 ; calc $n + 1", nullptr), 0);
    // The first line is still the message of the failed "calc"; only "21" is new, from 20 + 1.
    EXPECT_EQ(gui.rec().printed, "nosuch is not set\n21\n");
}

TEST_F(ExpandingSplit, ValuesAreNeverReadAsSeparators) {
    // The unquoted "$odd" splits at its blanks into three words but not at its ";" or "|", and its
    // quotes stay as characters. The message value stays one word, blanks included.
    EXPECT_EQ(cmd_line("rec $odd ; rec $[%s]", nullptr), 0);
    EXPECT_EQ(argvs(), (std::vector<strvec>{{"rec", "a;b|c", "'d'", "\"e\""}, {"rec", subject}}));
    // A "|" from a value that was taken for a pipe would show in these bits even if the words
    // looked right.
    for (const Call& c : calls) EXPECT_EQ(c.flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED), 0u);
}

// The expansion of a long line is one pass over it.
TEST_F(ExpandingSplit, ALongLineOfReferences) {
    std::string line = "rec";
    // The line grows to 300003 characters. Work that went over the whole line again for each
    // reference would show here as a very slow test, since no time is checked.
    for (int i = 0; i < 100000; ++i) line += " $x";
    EXPECT_EQ(cmd_line(line, nullptr), 0);
    ASSERT_EQ(calls.size(), 1u);
    // The command's name and one word for each reference.
    EXPECT_EQ(calls[0].argv.size(), 100001u);
    EXPECT_EQ(calls[0].argv.back(), "one");
}

}  // namespace
