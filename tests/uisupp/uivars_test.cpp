// The variables dialog: which variables it lists, the choices a value
// holds, setting values, and the search of the descriptions.
#include "uisupp/uivars.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/cmdline.h"
#include "shell/option_list.h"
#include "shell/var_cmds.h"
#include "shell/var_desc.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

const char* const descriptions =
    "version 4.0\n"
    "--\nplainvar\ntty, string\nnone\nPlain\nA text of the apple kind.\nMore apple here.\n%%\n"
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
    EXPECT_EQ(uivars_edit_init(win).choices, 0x5U);
    EXPECT_EQ(uivars_edit_init(one).choices, 0x1U);  // only the first that matches
    EXPECT_TRUE(uivars_set_choice(win, 1, true));
    EXPECT_EQ(uivars_edit_init(win).choices, 0x7U);
    EXPECT_TRUE(uivars_set_choice(win, 0, false));
    EXPECT_EQ(uivars_edit_init(win).choices, 0x6U);
    EXPECT_TRUE(uivars_set_text(*uivars_nth(l, 0), "a; b $c"));
    EXPECT_STREQ(get_var("plainvar"), "a; b $c");
    EXPECT_TRUE(uivars_set_flag("flagged", true));
    EXPECT_NE(get_var("flagged"), nullptr);
    EXPECT_TRUE(uivars_set_flag("flagged", false));
    EXPECT_EQ(get_var("flagged"), nullptr);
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
}

}  // namespace
