// The pieces of the display commands that need no folder file: the header
// selection display_headers asks for, and the walk to the next member of a
// set.
#include "msgs/display_cmds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folder_fixture.h"
#include "msgs/msgs_install.h"
#include "shell/cmdline.h"
#include "shell/option_list.h"
#include "shell/var_cmds.h"

namespace {

class DisplayCmds : public ::testing::Test {
protected:
    void SetUp() override {
        register_variable_commands();
        msgs_install();
    }
    GuiFake gui;
};

TEST_F(DisplayCmds, DisplayHeadersPicksTheFirstWordInItsOrder) {
    struct Case {
        const char* value;  // null: unset
        uint32_t flags;
    };
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"all", DISPLAY_ALL_HEADERS},
        {"none", DISPLAY_NO_HEADERS},
        {"retained", DISPLAY_RETAINED},
        {"unignored", DISPLAY_UNIGNORED},
        {"standard", 0},
        {"standard,all", DISPLAY_ALL_HEADERS},
        {"unignored none", DISPLAY_NO_HEADERS},
        {"unignored\tretained", DISPLAY_RETAINED},
        {"standard unignored", 0},
        {"allx nonex", 0},
        {"ALL", 0},
    };
    for (const Case& c : cases) {
        (void)cmd_line("unset display_headers", nullptr);
        if (c.value) (void)option_list_add(OptionListId::set_options, "display_headers", c.value);
        EXPECT_EQ(hdr_display_flags(), c.flags) << (c.value ? c.value : "(unset)");
    }
}

TEST_F(DisplayCmds, NextInGroupWalksShownMessagesOfTheSet) {
    msg_folder& f = fake_folder(8, 1);
    f.mf_msgs[4].m_flags |= DELETED;  // message 5
    msg_group g;
    ASSERT_TRUE(msg_group_init(g, 8));
    for (int i : {1, 4, 6}) ASSERT_TRUE(msg_group_add(g, i));  // messages 2, 5, 7
    struct Case {
        int start;
        int step;
        int want;
    };
    const Case cases[] = {
        {0, +1, 1},                           // 1 -> 2
        {1, +1, 6},                           // 2 -> 7, passing the deleted 5
        {6, +1, 6},                           // nothing after 7
        {7, -1, 6},  {6, -1, 1}, {1, -1, 1},  // nothing before 2
        {-1, +1, 1},                          // from before the first message
    };
    for (const Case& c : cases)
        EXPECT_EQ(next_in_group(c.start, g, c.step), c.want) << c.start << " " << c.step;
}

}  // namespace
