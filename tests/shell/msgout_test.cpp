#include "shell/msgout.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "shell/engine_state.h"
#include "support/gui_fake.h"

namespace {

struct LevelCase {
    int level;
    bool system_text;  // the system error text is appended
    bool ends;         // the program ends
};

class Levels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(Levels, TextAndEnd) {
    const LevelCase& c = GetParam();
    GuiFake gui;
    bool ended = false;
    errno = ENOENT;
    try {
        error_message(c.level, "cannot open %s", "inbox");
    } catch (const FakeExit& e) {
        ended = true;
        EXPECT_EQ(e.status, 1);  // the fatal levels end with a failure
    }
    EXPECT_EQ(ended, c.ends);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].level, c.level);
    std::string want = "cannot open inbox";
    if (c.system_text) want += std::string(": ") + std::strerror(ENOENT) + ".";
    EXPECT_EQ(gui.rec().boxes[0].text, want);
}

INSTANTIATE_TEST_SUITE_P(Table, Levels,
                         ::testing::Values(LevelCase{0, true, true}, LevelCase{1, true, false},
                                           LevelCase{2, false, true}, LevelCase{3, false, false},
                                           LevelCase{4, false, true}, LevelCase{5, false, false},
                                           LevelCase{6, false, false}, LevelCase{7, false, false},
                                           LevelCase{8, false, false}, LevelCase{9, false, false},
                                           LevelCase{10, false, false},
                                           LevelCase{11, false, false}));

TEST(ErrorMessage, SystemLevelWithoutErrnoEndsWithAPeriod) {
    GuiFake gui;
    errno = 0;
    error_message(MSG_SYS_ERROR, "no luck");
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].text, "no luck.");
}

TEST(ErrorMessage, LongTextIsNotCut) {
    GuiFake gui;
    std::string big(10000, 'x');
    error_message(MSG_WARNING, "%s", big.c_str());
    EXPECT_EQ(gui.rec().boxes.at(0).text, big);
    print("%s", big.c_str());
    EXPECT_EQ(gui.rec().printed, big);
}

TEST(Catalogue, MissingNumberGivesTheFailureTextAndTheBuffersRotate) {
    const char* first = win_catlookup(1, "x.cpp", 7);
    EXPECT_STREQ(first, "file x.cpp, line 7 : could not find message id : 1");
    std::string kept = first;
    for (int i = 0; i < 38; ++i) (void)win_catlookup(2, "y.cpp", i);
    EXPECT_EQ(std::string(first), kept);  // still valid after 38 more
    EXPECT_EQ(win_catlookup(3, "z.cpp", 1), first);  // the 40th reuses the first
    EXPECT_STREQ(first, "file z.cpp, line 1 : could not find message id : 3");
}

// Replies fed to the terminal question, one per call.
std::vector<std::string> replies;
bool scripted_reader(const char*, std::string& line) {
    if (replies.empty()) return false;
    line = replies.front();
    replies.erase(replies.begin());
    return true;
}

struct AskCase {
    int type;
    const char* reply;  // null: end of input
    int answer;
};

class Ask : public ::testing::TestWithParam<AskCase> {};

TEST_P(Ask, TerminalReply) {
    const AskCase& c = GetParam();
    ov_engine().gui_mode = 0;
    replies.clear();
    if (c.reply) replies.emplace_back(c.reply);
    line_reader_fn old = msgout_set_line_reader(scripted_reader);
    EXPECT_EQ(ask_confirm(c.type, "Really %s?", "quit"), c.answer);
    msgout_set_line_reader(old);
}

INSTANTIATE_TEST_SUITE_P(Table, Ask,
                         ::testing::Values(AskCase{6, "", 2}, AskCase{5, "", 1}, AskCase{8, "", 4},
                                           AskCase{7, "", 1}, AskCase{0, "", 0},
                                           AskCase{1, "yes", 1}, AskCase{1, "No", 2},
                                           AskCase{3, "cancel", 4}, AskCase{6, "maybe", 2},
                                           AskCase{1, nullptr, 4}));

TEST(Ask, GuiModeAsksTheWindows) {
    GuiFake gui;
    ov_engine().gui_mode = 2;
    gui.rec().confirm_answer = 2;
    EXPECT_EQ(ask_confirm(3, "Delete %d messages?", 4), 2);
    ov_engine().gui_mode = 0;
    ASSERT_EQ(gui.rec().questions.size(), 1u);
    EXPECT_EQ(gui.rec().questions[0], "Delete 4 messages?");
}

}  // namespace
