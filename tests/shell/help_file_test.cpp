// The command help: the help file's format, the library's own file, and
// the terminal's way of showing a topic.
#include "shell/help_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "shell/arith.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/help.h"
#include "shell/quit.h"
#include "shell/var_assign.h"
#include "shell/var_cmds.h"
#include "shell/var_hooks.h"
#include "shell/while_cmd.h"
#include "support/gui_fake.h"

namespace {

const std::string library_dir = OV_SOURCE_LIB_DIR;

// One help text and one lookup in it. The name becomes part of the test's name, so it must be
// unique and made of letters and digits. Where found is false, lines is not compared and stays
// empty.
struct ParseCase {
    const char* name;
    std::string text;
    std::string keyword;
    bool found;
    strvec lines;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter. Without it the
// struct would be dumped as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpFormat : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HelpFormat, FindsTheTopicAndItsText) {
    const ParseCase& c = GetParam();
    const HelpText help = parse_help_text(c.text);
    const HelpTopic* topic = find_help_topic(help, c.keyword);
    ASSERT_EQ(topic != nullptr, c.found);
    // A null topic gets here when the row expects none, so the lines may only be read behind this
    // check.
    if (topic) {
        EXPECT_EQ(topic->lines, c.lines);
    }
}

// Only "@topic" followed by a blank or tab opens a topic; other lines with a single "@" are
// dropped, which is why "@topics" vanishes from between x and y. A doubled "@" at the start of a
// line loses one: "@@topic b" is the text "@topic b", and "@@@" becomes "@@". Blank lines go only
// at the ends, so "x", "", "y" keeps its middle one.
INSTANTIATE_TEST_SUITE_P(
    Table, HelpFormat,
    ::testing::Values(
        ParseCase{"EveryKeywordFindsItsTopic",
                  "@topic alias, group\nA.\n@topic b\nB.\n",
                  "group",
                  true,
                  {"A."}},
        ParseCase{"BlanksAroundKeywordsDoNotCount",
                  "@topic \t a , About This Program \nT\n",
                  "About This Program",
                  true,
                  {"T"}},
        ParseCase{"KeywordsKeepTheirCase", "@topic Display\nD\n", "display", false, {}},
        ParseCase{"BlankLinesAtBothEndsAreDropped",
                  "@topic a\n\n  \nx\n\ny\n\n\n@topic b\n",
                  "a",
                  true,
                  {"x", "", "y"}},
        ParseCase{"IndentationIsKept",
                  "@topic a\n  -f  force\n\tend\n",
                  "a",
                  true,
                  {"  -f  force", "\tend"}},
        ParseCase{"DoubledAtIsOneAt", "@topic a\n@@topic b\n@@@\n", "a", true, {"@topic b", "@@"}},
        ParseCase{"DoubledAtIsNoTopic", "@topic a\n@@topic b\n", "b", false, {}},
        ParseCase{"NotesAreNotShown", "@topic a\nx\n@ a note\n@topics\ny\n", "a", true, {"x", "y"}},
        ParseCase{"TheFileHeadIsNoTopic",
                  "@topic-like head\nhead text\n@topic a\nx\n",
                  "head",
                  false,
                  {}},
        ParseCase{"CarriageReturnsEndLines", "@topic a, b\r\nx\r\ny\r\n", "b", true, {"x", "y"}},
        ParseCase{"TheLastLineNeedsNoLineEnd", "@topic a\nx", "a", true, {"x"}},
        ParseCase{"TheFirstTopicKeepsAKeyword",
                  "@topic a\nfirst\n@topic b, a\nsecond\n",
                  "a",
                  true,
                  {"first"}},
        ParseCase{"AnEmptyTopic", "@topic a\n\n@topic b\nx\n", "a", true, {}},
        ParseCase{"EmptyKeywordsAreNone", "@topic a,,\nx\n", "", false, {}},
        ParseCase{"ATopicLineIsNeverText", "@topic a\nx\n@topic\ty\nz\n", "y", true, {"z"}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The library's help file, as the engine would read it.
HelpText library_help() {
    // A file that cannot be read is recorded as a failure and an empty HelpText is returned, so
    // callers need no check of their own. ADD_FAILURE serves here because the ASSERT macros need a
    // function that returns void.
    std::optional<HelpText> help = load_help_file(library_dir + "/command.hlp");
    if (!help) ADD_FAILURE() << "cannot read " << library_dir << "/command.hlp";
    return help ? std::move(*help) : HelpText{};
}

// Every command the engine registers has a topic of its own name.  Each
// subsystem's commands are registered here as orvex-term registers them.
TEST(CommandHelp, EveryRegisteredCommandHasATopic) {
    // Registration has to come before collect_command_names, since a command that is not
    // registered by then is not looked up. A new subsystem's register call belongs in this list
    // too, or its commands go unchecked.
    register_table_commands();
    register_help_commands();
    register_arith_commands();
    register_variable_commands();
    register_quit_commands();
    register_expansion_commands();
    const HelpText help = library_help();
    for (const std::string& name : collect_command_names())
        EXPECT_NE(find_help_topic(help, name), nullptr) << "no help topic for the command " << name;
    // The titles the help and about commands ask for.
    for (const char* title : {"general", "About This Program", "about", "help"})
        EXPECT_NE(find_help_topic(help, title), nullptr) << title;
}

// A keyword named twice is found only in its first topic, so the second
// mention would go unseen.
TEST(CommandHelp, TheLibraryFileNamesEachKeywordOnceAndEveryTopicHasText) {
    const HelpText help = library_help();
    std::set<std::string> seen;
    for (const HelpTopic& topic : help.topics) {
        EXPECT_FALSE(topic.keywords.empty());
        EXPECT_FALSE(topic.lines.empty()) << topic.keywords[0];
        // insert reports false for a keyword already in the set, whether the first mention was in
        // this topic or an earlier one.
        for (const std::string& k : topic.keywords) EXPECT_TRUE(seen.insert(k).second) << k;
    }
    // With no topics the loops above would check nothing and pass, so this asks for a file of
    // plausible size.
    EXPECT_GT(seen.size(), 30u);
}

// The terminal's help: the recording screen, with the terminal's own help.
class TerminalHelp : public ::testing::Test {
protected:
    // Starts from the recording table that gui_ has put in place and swaps in the plain front
    // end's show_help, so real help runs while its output is still recorded. The changed table is
    // a member because its address is handed to front_end_install and must hold for the whole
    // test.
    void SetUp() override {
        table_ = front_end();
        table_.show_help = front_end_plain().show_help;
        front_end_install(&table_);
        var_hooks().library_dir = library_dir;
        register_variable_commands();
        register_table_commands();
        register_help_commands();
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/help_testXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // rmdir removes only an empty directory, so the file goes first. In tests that never wrote
        // it, this call just fails without effect.
        std::remove((dir_ + "/my.hlp").c_str());
        rmdir(dir_.c_str());
    }

    // Hands over the output and empties the record, so each check sees only what was printed since
    // the last one.
    std::string printed() { return std::exchange(gui_.rec().printed, ""); }
    // Joins the recorded boxes, each ended by a newline, and clears them. An empty result means no
    // box was shown since the last call.
    std::string boxes() {
        std::string all;
        for (const GuiRecord::Box& b : gui_.rec().boxes) all += b.text + "\n";
        gui_.rec().boxes.clear();
        return all;
    }

    GuiFake gui_;
    std::string dir_;

private:
    FrontEnd table_{};
};

// Three ways of asking must print the same text, but their results differ: "set -?" and "? set"
// give 1, while "help set" gives 0. The expected text is built from the library file, so rewording
// the topic does not break this part.
TEST_F(TerminalHelp, ShowsTheTopicOfTheWordAndOfEachSynonym) {
    const HelpText help = library_help();
    const std::string set_text = [&] {
        std::string t;
        for (const std::string& l : find_help_topic(help, "set")->lines) t += l + "\n";
        return t;
    }();
    EXPECT_EQ(cmd_line("set -?", nullptr), 1);
    EXPECT_EQ(printed(), set_text);
    EXPECT_EQ(cmd_line("? set", nullptr), 1);
    EXPECT_EQ(printed(), set_text);
    EXPECT_EQ(cmd_line("help set", nullptr), 0);
    EXPECT_EQ(printed(), set_text);

    EXPECT_EQ(show_help_topic("xit", 0), 0);
    // The first 18 characters are the usage line of 16 and two newlines. The topic is found under
    // "exit" although "xit" was asked for.
    EXPECT_EQ(printed().substr(0, 18), "Usage: exit [-f]\n\n");
    EXPECT_EQ(boxes(), "");
}

// show_help_topic returns -1 for an unknown topic, yet the help command itself still gives 0. The
// message goes to a box, not to the printed output, and the control character \x01 is shown as
// "^A".
TEST_F(TerminalHelp, NoSuchTopicIsReported) {
    EXPECT_EQ(show_help_topic("nosuch", 0), -1);
    EXPECT_EQ(cmd_line("help no such\x01", nullptr), 0);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(boxes(), "there is no help on \"nosuch\"\nthere is no help on \"no such^A\"\n");
}

TEST_F(TerminalHelp, FlagsChooseWhatIsShown) {
    // With HELP_NOTHING the call succeeds but prints nothing, so 0 does not mean that text was
    // shown.
    EXPECT_EQ(show_help_topic("set", HELP_NOTHING), 0);
    EXPECT_EQ(printed(), "");
    // The index: the first keyword of each topic, in columns.
    EXPECT_EQ(cmd_line("help -t", nullptr), 0);
    const std::string index = printed();
    EXPECT_NE(index.find("About This Program"), std::string::npos) << index;
    EXPECT_NE(index.find("unretain"), std::string::npos) << index;
    EXPECT_EQ(index.find("alts"), std::string::npos) << index;
}

// cmd_help names the file: a name with a "/" as it stands, a bare name in
// the library directory; one that cannot be read is reported with the
// system's reason.
TEST_F(TerminalHelp, TheVariableCmdHelpNamesTheFile) {
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the next command reads it.
    std::ofstream(dir_ + "/my.hlp") << "@topic set\nMy own words.\n";
    ASSERT_EQ(set_var("cmd_help", "=", dir_ + "/my.hlp"), 0);
    EXPECT_EQ(cmd_line("set -?", nullptr), 1);
    EXPECT_EQ(printed(), "My own words.\n");

    ASSERT_EQ(set_var("cmd_help", "=", "no-such.hlp"), 0);
    EXPECT_EQ(show_help_topic("set", 0), -1);
    EXPECT_EQ(boxes(), "cannot read the help file " + library_dir +
                           "/no-such.hlp: No such file or directory.\n");

    ASSERT_EQ(set_var("cmd_help", "=", dir_), 0);  // a directory
    EXPECT_EQ(show_help_topic("set", 0), -1);
    // Only the start of the message is compared; the reason after the colon is left open.
    EXPECT_NE(boxes().find("cannot read the help file " + dir_ + ":"), std::string::npos);

    // Once the variable is gone, the library's own file is used again, and the text starts with
    // its usage line instead of "My own words."
    ASSERT_EQ(unset_var(OptionListId::set_options, "cmd_help"), 1);
    EXPECT_EQ(show_help_topic("set", 0), 0);
    EXPECT_EQ(printed().substr(0, 11), "Usage: set\n");
}

}  // namespace
