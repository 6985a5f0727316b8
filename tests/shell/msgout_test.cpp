#include "shell/msgout.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "shell/engine_state.h"
#include "shell/exit.h"
#include "support/gui_fake.h"

namespace {

struct LevelCase {
    const char* name;
    int level;
    int debug_level;
    bool system_text;  // the system error text is appended
    bool ends;         // the program ends
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class Levels : public ::testing::TestWithParam<LevelCase> {};

// A fatal level asks for the end of the program and leaves the ending to
// whoever takes the request at the top; the end is a failure whatever the
// debug level.
TEST_P(Levels, TextAndEnd) {
    const LevelCase& c = GetParam();
    GuiFake gui;
    ov_engine().debug_level = c.debug_level;
    bool ended = false;
    errno = ENOENT;
    try {
        error_message(c.level, "cannot open %s", "inbox");
    } catch (const ov_exit_request& request) {
        ended = true;
        EXPECT_EQ(request.code, -1);
        EXPECT_EQ(exit_status_for(request.code), 1);
    }
    EXPECT_EQ(ended, c.ends);
    EXPECT_TRUE(gui.rec().exits.empty()) << "the program was ended where the error was raised";
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].level, c.level);
    std::string want = "cannot open inbox";
    if (c.system_text) want += std::string(": ") + std::strerror(ENOENT) + ".";
    EXPECT_EQ(gui.rec().boxes[0].text, want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Levels,
    ::testing::Values(LevelCase{"SysFatal", MSG_SYS_FATAL, 0, true, true},
                      LevelCase{"SysError", MSG_SYS_ERROR, 0, true, false},
                      LevelCase{"Fatal", MSG_FATAL, 0, false, true},
                      LevelCase{"FatalAtDebugLevelOne", MSG_FATAL, 1, false, true},
                      LevelCase{"FatalAtDebugLevelTwelve", MSG_FATAL, 12, false, true},
                      LevelCase{"Error", MSG_ERROR, 0, false, false},
                      LevelCase{"FatalQuiet", MSG_FATAL_QUIET, 0, false, true},
                      LevelCase{"Warning", MSG_WARNING, 0, false, false},
                      LevelCase{"UnusedSix", 6, 0, false, false},
                      LevelCase{"UnusedSeven", 7, 0, false, false},
                      LevelCase{"Info", MSG_INFO, 0, false, false},
                      LevelCase{"Note", MSG_NOTE, 0, false, false},
                      LevelCase{"UnusedTen", 10, 0, false, false},
                      LevelCase{"Plain", MSG_PLAIN, 0, false, false}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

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
    const char* name;
    int type;
    const char* reply;  // null: end of input
    int answer;
};

void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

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

INSTANTIATE_TEST_SUITE_P(
    Table, Ask,
    ::testing::Values(AskCase{"EmptyReplyToAWarningDefaultsToNo", 6, "", 2},
                      AskCase{"EmptyReplyToAWarningDefaultsToYes", 5, "", 1},
                      AskCase{"EmptyReplyToOkCancelDefaultsToCancel", 8, "", 4},
                      AskCase{"EmptyReplyToOkCancelDefaultsToOk", 7, "", 1},
                      AskCase{"EmptyReplyToTypeZeroGivesZero", 0, "", 0},
                      AskCase{"Yes", 1, "yes", 1},
                      AskCase{"NoInCapitals", 1, "No", 2},
                      AskCase{"Cancel", 3, "cancel", 4},
                      AskCase{"UnknownReplyGivesTheDefault", 6, "maybe", 2},
                      AskCase{"EndOfInputCancels", 1, nullptr, 4}),
    [](const ::testing::TestParamInfo<AskCase>& info) { return std::string(info.param.name); });

TEST(Ask, GuiModeAsksTheWindows) {
    GuiFake gui;
    ov_engine().gui_mode = 2;
    gui.rec().confirm_answer = 2;
    EXPECT_EQ(ask_confirm(3, "Delete %d messages?", 4), 2);
    ov_engine().gui_mode = 0;
    ASSERT_EQ(gui.rec().questions.size(), 1u);
    EXPECT_EQ(gui.rec().questions[0], "Delete 4 messages?");
}

TEST(PrintVec, GoesToTheScreenOrToTheDebugFile) {
    GuiFake gui;
    print_vec({"a", "b c"});
    EXPECT_EQ(gui.rec().printed, "a b c \n");

    std::string path = testing::TempDir() + "strvec_debug.txt";
    std::remove(path.c_str());
    setenv("DBFILE", path.c_str(), 1);
    ov_engine().debug_level = 1;
    gui.rec().printed.clear();
    print_vec({"a", "b c"});
    ov_engine().debug_level = 0;
    unsetenv("DBFILE");
    debug_print("%s", "");
    EXPECT_EQ(gui.rec().printed, "");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "(a) (b c) \n");
    std::remove(path.c_str());
}

}  // namespace
