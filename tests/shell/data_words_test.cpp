// The words of a command line that hold text made from a message or a
// folder: where expansion puts such values, which words the split marks,
// and how they are quoted to be read again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/argv.h"
#include "shell/cmdline.h"
#include "shell/expand.h"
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

}  // namespace
