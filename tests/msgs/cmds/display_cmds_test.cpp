// The pieces of the display commands that need no folder file: the header
// selection display_headers asks for, and the walk to the next member of a
// set.
#include "msgs/cmds/display_cmds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgs/folder_fixture.h"
#include "msgs/mbox_fixture.h"
#include "msgs/folder/msg_list.h"
#include "msgs/cmds/msgs_install.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "term/line_input.h"
#include "shell/option_list.h"
#include "shell/var_cmds.h"
#include "support/term_questions.h"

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

// In the windows each message after the first is asked about: yes shows
// it, no passes it over and goes on, cancel stops; the set keeps what was
// shown.
TEST(DisplayWalk, TheWindowsAnswerForEachFurtherMessage) {
    struct Case {
        int answer;  // what every question is answered
        std::string shown;
        size_t questions;
    };
    const Case cases[] = {{1, "2-4", 2}, {2, "2", 2}, {4, "2", 1}};
    for (const Case& c : cases) {
        MboxTest box;
        msgs_install();
        register_display_commands();
        ASSERT_NE(box.open(mbox_of({"Subject: a", "Subject: b", "Subject: c", "Subject: d"})),
                  nullptr);
        ov_engine().gui_mode = 2;
        box.gui().rec().confirm_answer = c.answer;
        msg_group g;
        ASSERT_TRUE(msg_group_init(g, 4));
        EXPECT_EQ(cmd_line("display 2-4", &g), 0) << c.answer;
        ov_engine().gui_mode = 0;
        EXPECT_EQ(msg_group_to_str(g), c.shown) << c.answer;
        EXPECT_EQ(box.gui().rec().questions.size(), c.questions) << c.answer;
        // Only what was shown is read.
        const msg_folder& f = current_folder();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((f.mf_msgs[static_cast<size_t>(i)].m_flags & UNREAD) == 0,
                      msg_group_test(g, i))
                << c.answer << " " << i + 1;
    }
}

// Keys typed at a test's terminal.
struct Keys : LineTerminal {
    explicit Keys(std::string k) : keys(std::move(k)) {}
    int get_key() override {
        if (at >= keys.size()) return KEY_END;
        return static_cast<unsigned char>(keys[at++]);
    }
    void show(std::string_view) override {}
    std::string keys;
    size_t at = 0;
};

// At a terminal the more prompt comes before each further message: "q" and
// the end of input stop, another key shows the message.
TEST(DisplayWalk, TheTerminalAsksWithTheMorePrompt) {
    struct Case {
        const char* keys;
        std::string shown;
        int prompts;
    };
    const Case cases[] = {
        {"q", "2", 1}, {"  ", "2-4", 2}, {"\n", "2,3", 2}, {"", "2", 1}, {"xQ", "2", 1}};
    for (const Case& c : cases) {
        MboxTest box;
        msgs_install();
        register_display_commands();
        ASSERT_NE(box.open(mbox_of({"Subject: a", "Subject: b", "Subject: c", "Subject: d"})),
                  nullptr);
        Keys keys(c.keys);
        line_input_set_terminal(&keys);
        const TermQuestions questions;
        msg_group g;
        ASSERT_TRUE(msg_group_init(g, 4));
        EXPECT_EQ(cmd_line("display 2-4", &g), 0) << c.keys;
        line_input_set_terminal(nullptr);
        EXPECT_EQ(msg_group_to_str(g), c.shown) << c.keys;
        const std::string& out = box.gui().rec().printed;
        const int prompts = (out.find(catalogue_text(26612, 3)) != std::string::npos) +
                            (out.find(catalogue_text(26612, 4)) != std::string::npos);
        EXPECT_EQ(prompts, c.prompts) << c.keys;
    }
}

}  // namespace
