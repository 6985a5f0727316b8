// The variables dialog: which variables it lists, the choices a value
// holds, setting values, and the search of the descriptions.
#include "uisupp/uivars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/cmdline.h"
#include "shell/option_list.h"
#include "shell/var_cmds.h"
#include "shell/var_desc.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

const char* const descriptions =
    "version 4.0\n"
    "--\nplainvar\ntty, string\nnone\nPlain\nA text of the apple kind.\nMore apple here, see ~#set~cmd#~.\n%%\n"
    "--\nguivar\ngui, boolean\nfalse\nWindows only\nNo fruit.\n%%\n"
    "--\nalwaysignore\ngui, mswindows, multivalue\nnone\n3\nred\nThe red one.\n%%\ngreen\nGreen.\n%%\n"
    "blue\nBlue.\n%%\nColours\nAn apple is red or green.\n%%\n"
    "--\nonevar\ntty, singlevalue\nnone\n2\nlow\nLow.\n%%\nhigh\nHigh.\n%%\nLevel\nNone.\n%%\n";

class Uivars : public ::testing::Test {
protected:
    void SetUp() override {
        register_variable_commands();
        path = dir.write("variable", descriptions);
        ASSERT_EQ(load_var_descriptions(path), 0);
    }
    ScratchDir dir;
    std::string path;
    GuiFake gui;
};

TEST_F(Uivars, TheDialogsList) {
    const VariableList l = uivars_filter(0, true);
    std::string names;
    for (size_t i = 0; const VariableInfo* v = uivars_nth(l, i); ++i) names += v->name + " ";
    EXPECT_EQ(names, "plainvar alwaysignore onevar ");
    EXPECT_EQ(uivars_nth(l, 3), nullptr);
}

TEST_F(Uivars, ChoicesInTheValue) {
    const VariableList l = uivars_filter(0, true);
    const VariableInfo& win = *uivars_nth(l, 1);
    const VariableInfo& one = *uivars_nth(l, 2);
    ASSERT_EQ(cmd_line("set alwaysignore='blue, RED' onevar='high low'", nullptr), 0);
    using Marks = std::vector<bool>;
    EXPECT_EQ(uivars_edit_init(win).choices, (Marks{true, false, true}));
    EXPECT_EQ(uivars_edit_init(one).choices, (Marks{true, false}));  // only the first that matches
    EXPECT_TRUE(uivars_set_choice(win, 1, true));
    EXPECT_EQ(uivars_edit_init(win).choices, (Marks{true, true, true}));
    EXPECT_TRUE(uivars_set_choice(win, 0, false));
    EXPECT_EQ(uivars_edit_init(win).choices, (Marks{false, true, true}));
    EXPECT_TRUE(uivars_set_text(*uivars_nth(l, 0), "a; b $c"));
    EXPECT_STREQ(get_var("plainvar"), "a; b $c");
    EXPECT_TRUE(uivars_set_flag("flagged", true));
    EXPECT_NE(get_var("flagged"), nullptr);
    EXPECT_TRUE(uivars_set_flag("flagged", false));
    EXPECT_EQ(get_var("flagged"), nullptr);
}

// Choices are as many as the description lists: the ones past the width
// of a machine word are found and changed like the first.
TEST(UivarsMany, ChoicesPastThirtyTwo) {
    register_variable_commands();
    std::string file = "version 4.0\n--\nmany\ntty, multivalue\nnone\n40\n";
    for (int i = 0; i < 40; ++i) file += "w" + std::to_string(i) + "\nWord.\n%%\n";
    file += "Many\nForty words.\n%%\n";
    ScratchDir dir;
    ASSERT_EQ(load_var_descriptions(dir.write("variable", file)), 0);
    const VariableList l = uivars_filter(0, true);
    const VariableInfo& many = *uivars_nth(l, 0);
    ASSERT_EQ(cmd_line("set many='w2,w35'", nullptr), 0);
    std::vector<bool> want(40, false);
    want[2] = want[35] = true;
    EXPECT_EQ(uivars_edit_init(many).choices, want);
    EXPECT_TRUE(uivars_set_choice(many, 39, true));
    EXPECT_TRUE(uivars_set_choice(many, 2, false));
    EXPECT_STREQ(get_var("many"), "w35,w39");
    EXPECT_FALSE(uivars_set_choice(many, 40, true));
}

TEST_F(Uivars, SearchFindsEveryPlaceInTurn) {
    const VariableList l = uivars_filter(0, true);
    VariableSearch s;
    s.list = &l;
    std::vector<std::pair<long, long>> found;
    while (uivsrch_next(s, "APPLE", 0, 1)) found.emplace_back(s.found_row, s.offset);
    // The start row first, then the others from the first on.
    ASSERT_EQ(found.size(), 3U);
    EXPECT_EQ(found[0].first, 1);
    EXPECT_EQ(found[1].first, 0);
    EXPECT_EQ(found[2].first, 0);
    EXPECT_LT(found[1].second, found[2].second);
    EXPECT_EQ(uivsrch_edit_offset(s, 0), 0);
    uivsrch_not_found(s);
    EXPECT_FALSE(s.text);
    ASSERT_FALSE(gui.rec().boxes.empty());
    // Another text starts again from its own start row.
    EXPECT_TRUE(uivsrch_next(s, "plain", 0, 0));
    EXPECT_EQ(s.found_row, 0);
    // "Plain\n" comes before the second line: its line end counts twice.
    EXPECT_TRUE(uivsrch_next(s, "kind", 0, 0));
    EXPECT_EQ(uivsrch_edit_offset(s, s.offset), s.offset + 1);
    // A help link shows as its words alone.
    EXPECT_EQ(uivars_help_text(*uivars_nth(l, 0)), "Plain\nA text of the apple kind.\nMore apple here, see set.\n");
}

}  // namespace
