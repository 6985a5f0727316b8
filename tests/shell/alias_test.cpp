// Command aliases, as the commands of a line meet them.
#include "shell/alias.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "support/gui_fake.h"

namespace {

// Each table row defines aliases, runs one line through cmd_line, and compares the commands that
// ran, the printed text and the status. The only command the rows run is rec, which appends its
// words to calls, so calls holds the commands in the order they ran. It is shared by the whole
// table and has to be emptied before each line. The later tests skip cmd_line and ask alias_lookup
// and alias_expand directly for the text an alias yields.
std::vector<strvec> calls;

// Keeps a copy of the words, command name included, and returns 0, so a row that expects -1 can
// only get it from the handling of the line and not from rec.
int rec(int, strvec& argv, msg_group*) {
    calls.push_back(argv);
    return 0;
}

const CommandEntry rows[] = {{"rec", rec, 0}};

// The defaults of printed and status describe a line that runs silently and succeeds. An empty ran
// means that no command ran at all: "rec 1; a" with a and b naming each other expects no call even
// for the leading rec 1, because a failed expansion rejects the line before its first command
// starts.
struct AliasCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> aliases;
    const char* line;
    std::vector<strvec> ran;
    std::string printed = "";
    int status = 0;
};

class Aliases : public ::testing::TestWithParam<AliasCase> {};

TEST_P(Aliases, RunWhatTheyStandFor) {
    const AliasCase& c = GetParam();
    register_table_commands();
    register_commands(rows);
    // Aliases go into the cmd_list option list, the list alias_lookup reads.
    for (const auto& [name, value] : c.aliases)
        option_list_add(OptionListId::cmd_list, name, value);
    // Without this the calls of the previous row would still stand in front of those of this one.
    calls.clear();
    GuiFake gui;
    EXPECT_EQ(cmd_line(c.line, nullptr), c.status);
    EXPECT_EQ(calls, c.ran);
    EXPECT_EQ(gui.rec().printed, c.printed);
}

// A chain of n aliases ax, axx, ..., the last of which runs rec.
std::vector<std::pair<std::string, std::string>> chain(int n) {
    // chain(3) gives ax = "axx", axx = "axxx" and axxx = "rec end", so expanding ax takes three
    // levels. The table uses 19 and 20 to stand on both sides of the limit.
    std::vector<std::pair<std::string, std::string>> defs;
    for (size_t i = 1; i <= static_cast<size_t>(n); ++i)
        defs.emplace_back("a" + std::string(i, 'x'),
                          i == static_cast<size_t>(n) ? "rec end" : "a" + std::string(i + 1, 'x'));
    return defs;
}

// Without a history reference the arguments follow the alias text, so a = "rec x" turns "a 1 2"
// into "rec x 1 2"; with !* they stand where it stands and nothing is appended. An alias that uses
// its own name reaches the command instead of expanding again, which is why rec = "rec -v" ends
// after one step.
const AliasCase alias_cases[] = {
    {"arguments_appended", {{"a", "rec x"}}, "a 1 2", {{"rec", "x", "1", "2"}}},
    {"arguments_where_bang_star_stands",
     {{"a", "rec !* end"}},
     "a 1 2",
     {{"rec", "1", "2", "end"}}},
    {"bang_star_without_arguments", {{"a", "rec !* end"}}, "a", {{"rec", "end"}}},
    {"last_word", {{"a", "rec !$"}}, "a 1 2", {{"rec", "2"}}},
    {"first_argument", {{"a", "rec !:1"}}, "a 1 2", {{"rec", "1"}}},
    {"whole_command", {{"a", "rec !!"}}, "a 1 2", {{"rec", "a", "1", "2"}}},
    {"own_name_runs_the_command", {{"rec", "rec -v"}}, "rec x", {{"rec", "-v", "x"}}},
    {"own_name_in_every_command_of_the_text",
     {{"rec", "rec 1; rec 2"}},
     "rec",
     {{"rec", "1"}, {"rec", "2"}}},
    {"alias_of_an_alias", {{"a", "b 1"}, {"b", "rec 2"}}, "a 3", {{"rec", "2", "1", "3"}}},
    {"alias_in_a_later_command",
     {{"a", "rec x"}},
     "rec 0; a 1 | a 2",
     {{"rec", "0"}, {"rec", "x", "1"}, {"rec", "x", "2"}}},
    {"text_of_two_commands_gets_arguments_at_its_end",
     {{"a", "rec 1; rec 2"}},
     "a z",
     {{"rec", "1"}, {"rec", "2", "z"}}},
    {"alias_as_an_argument_is_not_expanded", {{"a", "rec x"}}, "rec a", {{"rec", "a"}}},
    {"message_list_split_in_the_text", {{"a", "rec3"}}, "a", {{"rec", "3"}}},
    {"quoted_arguments_stay_whole",
     {{"a", "rec !*"}},
     "a 'x y' \"p;q\" r\\|s",
     {{"rec", "x y", "p;q", "r|s"}}},
    {"backslash_reaches_the_command", {{"rec", "rec alias"}}, "\\rec x", {{"rec", "x"}}},
    {"builtin_reaches_the_command", {{"rec", "rec alias"}}, "builtin rec x", {{"rec", "x"}}},
    {"nineteen_nest", chain(19), "ax", {{"rec", "end"}}},
    {"twenty_do_not", chain(20), "ax", {}, "aliases nest too deeply (at most 19 levels)\n", -1},
    {"two_naming_each_other",
     {{"a", "b"}, {"b", "a"}},
     "rec 1; a",
     {},
     "aliases nest too deeply (at most 19 levels)\n",
     -1},
    {"failing_reference_rejects_the_line",
     {{"a", "rec !:5"}},
     "rec 1; a 1",
     {},
     "bad word selection in a history reference\n",
     -1},
    {"empty_text_rejects_the_line", {{"a", ""}}, "a", {}, "", -1},
};
// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Aliases, ::testing::ValuesIn(alias_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only rec is both an alias and a command here; mine is an alias alone.
TEST(AliasLookup, AnAliasHidingACommandIsReportedWhenWarning) {
    register_commands(rows);
    option_list_add(OptionListId::cmd_list, "rec", "rec -v");
    option_list_add(OptionListId::cmd_list, "mine", "rec");
    GuiFake gui;
    EXPECT_EQ(alias_lookup("rec"), "rec -v");
    EXPECT_EQ(gui.rec().printed, "");
    ov_engine().engine_flags |= EF_WARNING;
    EXPECT_EQ(alias_lookup("rec"), "rec -v");
    EXPECT_EQ(alias_lookup("mine"), "rec");
    EXPECT_EQ(alias_lookup("none"), std::nullopt);
    // The printed text is never cleared in this test, so this one line also proves that the
    // lookups of mine and none added nothing.
    EXPECT_EQ(gui.rec().printed,
              "rec is also a built-in command; the alias \"rec -v\" stands for it\n");
}

// Address aliases are not command aliases.
TEST(AliasLookup, ComesFromTheCommandAliasesOnly) {
    option_list_add(OptionListId::alias_list, "team", "ann@example");
    EXPECT_EQ(alias_lookup("team"), std::nullopt);
    EXPECT_EQ(alias_expand({"team", "x"})->text, "team x");
}

// The first a is followed by a separator and gains nothing, b has no alias and stays, and the last
// a gets z behind its whole text, so z goes to rec 2 only.
TEST(AliasExpand, RebuildsTheTextWithSeparatorsAsWords) {
    option_list_add(OptionListId::cmd_list, "a", "rec 1 ; rec 2");
    EXPECT_EQ(alias_expand({"a", "|", "b", ";", "a", "z"})->text, "rec 1 ; rec 2 | b ; rec 1 ; rec 2 z");
}

// Each command of a long line is expanded once, into one text.
TEST(AliasExpand, ALongLineCostsOnePass) {
    option_list_add(OptionListId::cmd_list, "a", "rec !*");
    strvec words;
    for (int i = 0; i < 20000; ++i) {
        if (i) words.push_back(";");
        words.push_back("a");
        words.push_back("x");
    }
    std::optional<MarkedLine> text = alias_expand(words);
    ASSERT_TRUE(text);
    // Each command becomes "rec x", 5 characters, and " ; " adds 3 between commands; the last has
    // none behind it, so the size is 20000 * 8 - 3 = 159997.
    EXPECT_EQ(text->text.size(), 20000u * 8 - 3);
}

}  // namespace
