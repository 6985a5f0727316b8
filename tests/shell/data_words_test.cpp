// The words of a command line that hold text made from a message or a
// folder: where expansion puts such values, which words the split marks,
// and how they are quoted to be read again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/alias.h"
#include "shell/argv.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/expand.h"
#include "shell/function_frame.h"
#include "shell/history_line.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_hooks.h"
#include "support/gui_fake.h"

namespace {

std::vector<bool> data_of(const strvec& words) {
    std::vector<bool> out;
    for (const Word& w : words) out.push_back(is_data(w));
    return out;
}

class DataWords : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder format of "x" is "<x>"; "~" is a long home.
        var_hooks().folder_format = [](std::string_view fmt) -> std::optional<std::string> {
            return "<" + std::string(fmt) + ">";
        };
        var_hooks().expand_path = [](std::string_view name,
                                     std::string&) -> std::optional<std::string> {
            return "/home/a-rather-long-name" + std::string(name.substr(1));
        };
    }
    GuiFake gui;
};

TEST_F(DataWords, TheRangesHoldTheValuesAndMarkTheirWords) {
    struct Case {
        const char* text;
        std::vector<bool> data;
    };
    const Case cases[] = {
        {"echo $(a;b) plain", {false, true, false}},
        {"~ $(a) ~/x $(b)c d\"$(e)\" ~", {false, true, false, true, true, false}},
        {"echo \"in $(q) quotes\" '$(no)'", {false, true, false}},
        {"x$(\\t)y", {true}},
        {"none at all", {false, false, false}},
    };
    for (const Case& c : cases) {
        std::optional<ExpandedPart> part = expand_part(c.text, 0);
        ASSERT_TRUE(part) << c.text;
        for (const auto& [from, to] : part->data_ranges) {
            // Each range holds a value, quotes and all.
            const std::string inside = part->text.substr(from, to - from);
            EXPECT_NE(inside.find('<'), std::string::npos) << c.text << " -> " << inside;
            EXPECT_NE(inside.find('>'), std::string::npos) << c.text << " -> " << inside;
        }
        std::optional<SplitResult> split = mk_argv_marked(part->text, part->data_ranges);
        ASSERT_TRUE(split) << c.text;
        EXPECT_EQ(data_of(split->words), c.data) << c.text << " -> " << part->text;
    }
}

TEST_F(DataWords, AQuotedDataWordReadsBackAsItself) {
    const std::string words[] = {"plain",
                                 "a b\tc",
                                 "it's",
                                 "\"dq\"",
                                 "!! !-1 !x",
                                 "$x ${y}",
                                 "a;b|c",
                                 "~/home",
                                 "`cmd`",
                                 "back\\slash",
                                 "line\nend",
                                 "",
                                 std::string("nul\0byte", 8)};
    for (const std::string& w : words) {
        int count = 0;
        const MarkedLine line = join_command_words({data_word(w)}, 0);
        std::optional<CommandList> back = build_command(line, nullptr, count);
        ASSERT_TRUE(back) << w;
        EXPECT_EQ(count, 1) << w;
        EXPECT_EQ(back->first.words, strvec{w}) << line.text;
        EXPECT_TRUE(is_data(back->first.words[0])) << line.text;
    }
}

// The words a part of a line splits into, each shown as "text" or
// "text(data from N)".
std::string words_of(std::string_view line, const DataRanges* data = nullptr) {
    std::optional<ExpandedPart> part = expand_part(line, 0, data);
    if (!part) return "<failed>";
    std::optional<SplitResult> split = mk_argv_marked(part->text, part->data_ranges);
    if (!split) return "<none>";
    std::string out;
    for (const Word& w : split->words) {
        if (!out.empty()) out += ' ';
        out += "[" + std::string(w) + "]";
        if (is_data(w)) out += "(data from " + std::to_string(w.data_at) + ")";
    }
    return out;
}

TEST_F(DataWords, AVariableSetFromDataExpandsToData) {
    ASSERT_EQ(option_assign(OptionListId::set_options, {Word("x"), Word("="), data_word("a b;c")}), 0);
    ASSERT_EQ(option_assign(OptionListId::set_options, {Word("plain=a b")}), 0);
    // x=... with the data after the "=": the name is the user's own.
    Word joined("y=" + std::string("q r"), WordKind::data);
    joined.data_at = 2;
    ASSERT_EQ(option_assign(OptionListId::set_options, {joined}), 0);
    EXPECT_EQ(words_of("echo $x"), "[echo] [a b;c](data from 0)");
    EXPECT_EQ(words_of("echo $plain"), "[echo] [a] [b]");
    EXPECT_EQ(words_of("echo $y"), "[echo] [q r](data from 0)");
    EXPECT_EQ(words_of("echo <$x>"), "[echo] [<a b;c>](data from 1)");
    // A copy of data is data; text that is not data makes a variable plain again.
    ASSERT_EQ(cmd_line("", nullptr), -1);
    std::optional<SplitResult> copy = mk_argv_marked("x", {{0, 1}});
    ASSERT_TRUE(copy);
    ASSERT_EQ(option_assign(OptionListId::set_options, {Word("z"), Word("="), copy->words[0]}), 0);
    EXPECT_TRUE(find_option(OptionListId::set_options, "z")->data);
    ASSERT_EQ(option_assign(OptionListId::set_options, {Word("z"), Word("="), Word("text")}), 0);
    EXPECT_FALSE(find_option(OptionListId::set_options, "z")->data);
    // An addition of data makes the whole value data.
    ASSERT_EQ(option_assign(OptionListId::set_options, {Word("z"), Word("+="), data_word("!")}), 1);
    EXPECT_EQ(words_of("echo $z"), "[echo] [text!](data from 0)");
}

TEST_F(DataWords, DataNeverNamesAVariable) {
    EXPECT_EQ(option_assign(OptionListId::set_options, {data_word("unix")}), -1);
    EXPECT_EQ(option_assign(OptionListId::set_options, {data_word("unix=1")}), -1);
    EXPECT_EQ(find_option(OptionListId::set_options, "unix"), nullptr);
    // A data "=" is no operator: "v" is set bare, and the "=" is refused.
    EXPECT_EQ(option_assign(OptionListId::set_options, {Word("v"), data_word("="), Word("1")}), -1);
    ASSERT_NE(find_option(OptionListId::set_options, "v"), nullptr);
    EXPECT_EQ(find_option(OptionListId::set_options, "v")->value, "");
}

TEST_F(DataWords, ArgumentsKeepTheirMarks) {
    FrameScope frame({Word("f"), data_word("a b"), Word("c d")});
    EXPECT_EQ(words_of("echo $1 $2"), "[echo] [a b](data from 0) [c] [d]");
    EXPECT_EQ(words_of("echo $*"), "[echo] [a b](data from 0) [c] [d]");
    EXPECT_EQ(words_of("echo \"$*\""), "[echo] [a b c d](data from 0)");
    // A modifier makes one text of the value: data, as some of it was.
    EXPECT_EQ(words_of("echo $*:u"), "[echo] [A B C D](data from 0)");
    EXPECT_EQ(words_of("echo $argv"), "[echo] [a b c d](data from 0)");
    EXPECT_EQ(words_of("echo $#"), "[echo] [2]");
}

TEST_F(DataWords, JoinedWordsComeBackWithTheirKinds) {
    Word partly("x=a;b", WordKind::data);
    partly.data_at = 2;
    const MarkedLine line =
        join_command_words({Word("set"), partly, Word("$HOME"), data_word("$HOME")}, 0);
    int count = 0;
    std::optional<CommandList> back = build_command(line, nullptr, count);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->first.words.size(), 4u);
    EXPECT_EQ(back->first.words[1], "x=a;b");
    EXPECT_TRUE(is_data(back->first.words[1]));
    EXPECT_EQ(back->first.words[1].data_at, 2u);
    // An ordinary word is read again; a data word never.
    EXPECT_NE(back->first.words[2], "$HOME");
    EXPECT_FALSE(is_data(back->first.words[2]));
    EXPECT_EQ(back->first.words[3], "$HOME");
    EXPECT_TRUE(is_data(back->first.words[3]));
}

TEST_F(DataWords, ADataWordIsNoAliasAndAliasesMoveItsMark) {
    option_list_add(OptionListId::cmd_list, "al", "echo !:2 !:1");
    option_list_add(OptionListId::cmd_list, "ad", "quit");
    // A data word in command position is no alias, whatever its text.
    std::optional<MarkedLine> none = alias_expand({data_word("'ad'")});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text, "'ad'");
    EXPECT_EQ(none->data, (DataRanges{{0, 4}}));
    // The alias's references move the data word, and its mark with it.
    std::optional<MarkedLine> moved = alias_expand({Word("al"), data_word("'d'"), Word("u")});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->text, "echo u 'd'");
    EXPECT_EQ(moved->data, (DataRanges{{7, 10}}));
}

TEST_F(DataWords, TheHistoryPassCarriesTheMarks) {
    const MarkedLine line = join_command_words({Word("echo"), data_word("!! x;y"), Word("z")}, 0);
    std::optional<MarkedLine> out = expand_history_and_aliases(line, nullptr);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->data.size(), 1u);
    std::optional<SplitResult> split = mk_argv_marked(out->text, out->data);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->words, (strvec{"echo", "!! x;y", "z"}));
    EXPECT_TRUE(is_data(split->words[1]));
    EXPECT_FALSE(is_data(split->words[2]));
}

TEST_F(DataWords, ADataWordIsNeverACommand) {
    static int ran = 0;
    ran = 0;
    static constexpr CommandEntry probe[] = {{"probe", [](int, strvec&, msg_group*) {
                                                  ++ran;
                                                  return 0;
                                              }, 0}};
    register_commands(probe);
    for (const char* word : {"probe", "builtin", "\\probe", "\\"}) {
        gui.rec().boxes.clear();
        const MarkedLine line = join_command_words({data_word(word), Word("x")}, 0);
        EXPECT_EQ(cmd_line(line, nullptr), -1) << word;
        ASSERT_EQ(gui.rec().boxes.size(), 1u) << word;
        EXPECT_EQ(gui.rec().boxes[0].text, std::string(word) + ": text from a message is not a command");
    }
    const MarkedLine after_builtin = join_command_words({Word("builtin"), data_word("probe")}, 0);
    EXPECT_EQ(cmd_line(after_builtin, nullptr), -1);
    EXPECT_EQ(ran, 0);
    // The same text typed by the user runs.
    EXPECT_EQ(cmd_line("probe x", nullptr), 0);
    EXPECT_EQ(ran, 1);
}

}  // namespace
