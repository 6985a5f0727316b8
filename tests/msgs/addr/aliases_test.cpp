// Alias expansion: names, loops and alias files.
#include "msgs/addr/aliases.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "msgs/addr/addrs.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// Adds to whatever the alias list already holds, in the order given. The strings are plain
// pointers and need to live only until the call returns, as with value.c_str() further down.
void define(std::initializer_list<std::pair<const char*, const char*>> aliases) {
    for (const auto& [name, value] : aliases)
        option_list_add(OptionListId::alias_list, name, value);
}

// Counts boxes, not occurrences: a box that has the text twice adds one.
size_t reports_containing(GuiFake& gui, std::string_view text) {
    size_t n = 0;
    for (const GuiRecord::Box& b : gui.rec().boxes)
        if (b.text.find(text) != std::string::npos) ++n;
    return n;
}

// With no alias defined the list comes back unchanged, its spacing, missing commas and ":file:"
// included, and an empty list gives an empty string. Once aliases exist, entries are rewritten
// with ", " between them and an empty list gives no value, as the next test shows.
TEST(ExpandAliases, WithoutAliasesTheListStandsAsWritten) {
    const std::string list = "Ann <a@h> extra, b@h (Bob) c :file:";
    EXPECT_EQ(expand_aliases(list), list);
    EXPECT_EQ(expand_aliases(""), "");
}

// Expansion goes through several levels: "deep" gives "team, a", team brings its group with a
// inside, a gives "b, c", and b gives "x@h (X)". An alias that lists its own name, like "self", is
// no loop: the name is kept and nothing is reported.
TEST(ExpandAliases, NamesExpandAndOthersKeepTheirNames) {
    GuiFake gui;
    define({{"a", "b, c"},
            {"b", "x@h (X)"},
            {"self", "self, y@h"},
            {"team", "Team: a, Zed <z@h>;"},
            {"none", ""},
            {"deep", "team, a"}});
    const struct {
        const char* list;
        std::optional<std::string> want;
    } cases[] = {
        {"a", "x@h (X), c"},
        {"Ann <ann@h>, a, (Q) q@h", "Ann <ann@h>, x@h (X), c, (Q) q@h"},
        {"self", "self, y@h"},
        {"team, w@h", "Team: x@h (X), c, Zed <z@h>;, w@h"},
        {"deep", "Team: x@h (X), c, Zed <z@h>;, x@h (X), c"},
        {"undisclosed-recipients:;, a", "undisclosed-recipients:;, x@h (X), c"},
        {"none, A", "none, A"},  // an empty value, and names compare with case
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(expand_aliases(c.list), c.want) << c.list;
    EXPECT_TRUE(gui.rec().boxes.empty());
}

// A loop is reported once and ends where it closes: the name that leads
// back stays as written, and the rest of the list is expanded.
TEST(ExpandAliases, LoopsWarnOnceAndEndAtOnce) {
    GuiFake gui;
    define({{"m", "n"}, {"n", "m"}, {"fan", "p, p, p, p"}, {"p", "fan, p@h"}, {"ok", "ok@h"}});
    EXPECT_EQ(expand_aliases("m"), "m");
    EXPECT_EQ(reports_containing(gui, "\"m\""), 1u);
    // Cleared so that the next count covers one call only.
    gui.rec().boxes.clear();
    EXPECT_EQ(expand_aliases("m, ok, n"), "m, ok@h, n");
    EXPECT_EQ(gui.rec().boxes.size(), 1u);
    gui.rec().boxes.clear();
    // Each of the four p entries expands to "fan, p@h", where fan leads back and is kept. The loop
    // is met four times but reported once.
    EXPECT_EQ(expand_aliases("fan"), "fan, p@h, fan, p@h, fan, p@h, fan, p@h");
    EXPECT_EQ(gui.rec().boxes.size(), 1u);
}

TEST(ExpandAliases, NestingEndsAtThirtyLevels) {
    GuiFake gui;
    for (int i = 0; i < 40; ++i)
        option_list_add(OptionListId::alias_list, "a" + std::to_string(i),
                        "a" + std::to_string(i + 1));
    // Each level replaces a name by the next one, so 30 levels lead from a0 to a30, which stays as
    // written and is reported. From a15 only 25 steps are needed to reach a40, which has no alias.
    EXPECT_EQ(expand_aliases("a0"), "a30");
    EXPECT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(expand_aliases("a15"), "a40");
}

TEST(ExpandAliases, ManyAddressesAllArrive) {
    std::string value;
    for (int i = 0; i < 3000; ++i) value += "user" + std::to_string(i) + "@host.example, ";
    define({{"all", value.c_str()}});
    std::optional<std::string> got = expand_aliases("all, last@h");
    ASSERT_TRUE(got);
    std::vector<std::string> addrs = bare_addresses(*got);
    ASSERT_EQ(addrs.size(), 3001u);
    EXPECT_EQ(addrs[2999], "user2999@host.example");
    EXPECT_EQ(addrs[3000], "last@h");
}

class AliasFiles : public ::testing::Test {
protected:
    // File references are looked up in the directory that the variable home names, so it must
    // point to the scratch directory before any test expands one.
    void SetUp() override {
        ASSERT_EQ(set_var("home", "=", dir_.path()), 0);
        // The file mixes what the reader must cope with: comment lines, a carriage return before
        // the line break, a backslash that continues the line, a line of blanks, and a last line
        // without a line break.
        dir_.write("friends",
                   "# my friends\n"
                   "ann@h, b\r\n"
                   "Cy <c@h>, \\\n"
                   "d@h\n"
                   "#e@h\n"
                   "  \n"
                   "f@h");
        define({{"b", "bob@h (Bob)"}, {"club", ":friends:"}});
    }
    ScratchDir dir_;
};

TEST_F(AliasFiles, AFileReferenceExpandsItsAddresses) {
    GuiFake gui;
    const std::string all = "ann@h, bob@h (Bob), Cy <c@h>, d@h, f@h";
    EXPECT_EQ(expand_aliases(":friends:"), all);
    EXPECT_EQ(expand_aliases("x@h, club"), "x@h, " + all);
    EXPECT_TRUE(gui.rec().boxes.empty());
}

// The source applies to the names written in the list itself. ":friends:" typed in a message stays
// as text, while club is the user's own alias and may lead to the same file.
TEST_F(AliasFiles, AMessageNamesNoFileButTheUsersAliasesMay) {
    EXPECT_EQ(expand_aliases(":friends:, b", ListSource::message), ":friends:, bob@h (Bob)");
    EXPECT_EQ(expand_aliases("club", ListSource::message),
              "ann@h, bob@h (Bob), Cy <c@h>, d@h, f@h");
}

TEST_F(AliasFiles, AFileThatCannotBeReadIsReportedAndKeptAsWritten) {
    GuiFake gui;
    EXPECT_EQ(expand_aliases(":missing:, b"), ":missing:, bob@h (Bob)");
    EXPECT_EQ(reports_containing(gui, "missing"), 1u);
    // A directory exists under the name but has no text to read, so it must be treated like the
    // missing file.
    ASSERT_EQ(::mkdir((dir_.path() + "/sub").c_str(), 0700), 0);
    EXPECT_EQ(expand_aliases(":sub:"), ":sub:");
    EXPECT_EQ(reports_containing(gui, "sub"), 1u);
}

TEST_F(AliasFiles, AFileThatNamesItselfIsALoop) {
    GuiFake gui;
    // The addresses before the reference back to the file are kept, and the reference itself stays
    // as written, as with a looping alias.
    dir_.write("loop", "a@h, :loop:\n");
    EXPECT_EQ(expand_aliases(":loop:"), "a@h, :loop:");
    EXPECT_EQ(gui.rec().boxes.size(), 1u);
}

}  // namespace
