// The message set of a command line: made for a line, handed along pipes,
// emptied after ";", the text of the variable output, and message lists
// typed as commands.
#include "msgs/folder/line_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgs/folder_fixture.h"
#include "msgs/folder/msg_list.h"
#include "msgs/cmds/msgs_install.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/functions.h"
#include "shell/interpose.h"
#include "shell/option_list.h"
#include "shell/var_cmds.h"

namespace {

// Shared by the command functions below, which have no other way to hand results to a test. SetUp
// empties it, and a test that runs several lines clears it between them.
std::vector<std::string> seen;  // what "show" received, as text

// Words are message numbers counted from 1 while the group counts from 0, hence the - 1. It adds
// to the group without emptying it, which is why "sel 2 | sel 3" ends up with both messages.
int sel(int argc, strvec& argv, msg_group* group) {
    for (int i = 1; i < argc; ++i)
        (void)msg_group_add(*group, std::stoi(argv[static_cast<size_t>(i)]) - 1);
    return 0;
}
int show(int, strvec&, msg_group* group) {
    seen.push_back(group ? msg_group_to_str(*group) : "(none)");
    return 0;
}
// Takes its messages as the folder commands do.
int take(int argc, strvec& argv, msg_group* group) {
    std::span<const Word> words(argv);
    // The command's own name is skipped. The result is the number of words used as a list: "take 5
    // x" uses one, and "take x" uses none and falls back to the current message 3. A negative
    // result makes the command fail.
    const int used = get_msg_list(words.subspan(1, static_cast<size_t>(argc) - 1), *group);
    seen.push_back(std::to_string(used) + ":" + msg_group_to_str(*group));
    return used < 0 ? -1 : 0;
}
int fail(int, strvec&, msg_group*) {
    return -1;
}
// Notes its words.
int note(int, strvec& argv, msg_group*) {
    seen.push_back(vec_join(strvec(argv.begin() + 1, argv.end()), " "));
    return 0;
}

// Feeds the lines one at a time to the function loader, with std::nullopt as the end of input. A
// failed assertion here leaves just this helper, not the calling test.
void define(const std::string& name, const strvec& lines) {
    size_t i = 0;
    int count = 0;
    ASSERT_EQ(load_functions(
                  name, "}", "test",
                  [&]() -> std::optional<std::string> {
                      if (i >= lines.size()) return std::nullopt;
                      return lines[i++];
                  },
                  count),
              0);
}
int needs(int, strvec&, msg_group*) {
    seen.push_back("ran");
    return 0;
}
// CMD_NEEDS_MSGS sets "needs" apart: it is refused in an empty folder before its function runs,
// while the other rows carry no flags.
constexpr CommandEntry rows[] = {{"sel", sel, 0},   {"show", show, 0},
                                 {"fail", fail, 0}, {"note", note, 0},
                                 {"take", take, 0}, {"needs", needs, CMD_NEEDS_MSGS}};

// The first report of the engine.
std::string first_report(GuiFake& gui) {
    // Calling front() on an empty list would be undefined, so no report is returned as an empty
    // string.
    return gui.rec().boxes.empty() ? std::string() : gui.rec().boxes.front().text;
}

class LineSet : public ::testing::Test {
protected:
    void SetUp() override {
        seen.clear();
        register_commands(rows);
        register_msg_list_commands();
        register_function_commands();
        register_interpose_commands();
        install_line_set_hooks();
        msgs_install();
        // Eight messages with number 3 current. The expected texts rest on this: "| show" starts
        // with 3, and "* {2-7}" leaves 1 and 8.
        fake_folder(8, 3);
    }
    GuiFake gui;
};

TEST_F(LineSet, TheSetTravelsAlongPipesAndStartsEmptyAfterSeparators) {
    struct Case {
        const char* line;
        std::vector<std::string> seen;
        std::string output;
    };
    // Braces take messages away again, wherever they stand. In "take 1 {`sel 1 7`}" the backquoted
    // command yields 1 and 7, so removing them from 1 leaves nothing; the count of 4 covers the
    // words "1", "{`sel", "1" and "7`}".
    const Case cases[] = {
        {"sel 2 4 | show", {"2,4"}, "2,4"},
        {"| show", {"3"}, "3"},
        {"sel 2 4; show", {""}, ""},
        {"sel 2 | sel 3 | show", {"2,3"}, "2,3"},
        {"sel 2 | fail | show", {}, ""},  // the pipe breaks
        {"sel 5 6 7", {}, "5-7"},
        {"2-4 | show", {"2-4"}, "2-4"},
        {"* {2-7} | show", {"1,8"}, "1,8"},
        {"take 5 x", {"1:5"}, "5"},
        {"take x", {"0:3"}, "3"},
        {"sel 6 | take", {"0:6"}, "6"},
        {"sel 6 | take 1", {"1:1,6"}, "1,6"},
        {"take `sel 2 7` 1", {"4:1,2,7"}, "1,2,7"},
        {"take 1 {`sel 1 7`}", {"4:"}, ""},
    };
    for (const Case& c : cases) {
        seen.clear();
        gui.rec().boxes.clear();
        (void)cmd_line(c.line, nullptr);
        EXPECT_EQ(seen, c.seen) << c.line;
        EXPECT_EQ(ov_engine().output_text, c.output) << c.line;
    }
}

TEST_F(LineSet, FunctionsAndInterposersSeeTheMessagesAsText) {
    define("f", {"note [$input]"});
    EXPECT_EQ(cmd_line("sel 2 3 4 | f", nullptr), 0);
    define("late", {"note $*"});
    // The interposed function gets the resulting set as its arguments, so "sel 1 8" makes it note
    // "1,8".
    ASSERT_EQ(cmd_line("interpose -after sel late", nullptr), 0);
    EXPECT_EQ(cmd_line("sel 1 8", nullptr), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"[2-4]", "1,8"}));
    // set keeps piped messages as their text.
    register_variable_commands();
    EXPECT_EQ(cmd_line("sel 2 5 6 7 | set picked", nullptr), 0);
    ASSERT_NE(get_var("picked"), nullptr);
    EXPECT_STREQ(get_var("picked"), "2,5-7");
}

TEST_F(LineSet, ACallersSetIsEmptiedAndReceivesTheResult) {
    msg_group g;
    ASSERT_TRUE(msg_group_init(g, 8));
    // Index 0 is message 1. It must be gone after "sel 7", which shows that the line does not add
    // to what the caller had in the group.
    ASSERT_TRUE(msg_group_add(g, 0));
    EXPECT_EQ(cmd_line("sel 7", &g), 0);
    EXPECT_EQ(members(g), "7");
    EXPECT_EQ(cmd_line("2-3 {2-3} | show", &g), 0);
    EXPECT_EQ(members(g), "");
    EXPECT_EQ(seen, (std::vector<std::string>{""}));
}

TEST_F(LineSet, AMessageListTypedAsACommand) {
    std::vector<int> shown;
    // Without a way to show messages the words are no command.
    folder_state().display_msg = nullptr;
    EXPECT_EQ(cmd_line("3", nullptr), -1);
    EXPECT_EQ(first_report(gui), catalogue_text(26596, "3"));
    folder_state().display_msg = [&](int n) {
        shown.push_back(n);
        return 0;
    };
    EXPECT_EQ(cmd_line("2,5-6", nullptr), 0);
    EXPECT_EQ(shown, (std::vector<int>{2, 5, 6}));
    // mg_current counts from 0, so 5 is message 6, the last one shown.
    EXPECT_EQ(current_folder().mf_group.mg_current, 5);
    gui.rec().boxes.clear();
    EXPECT_EQ(cmd_line("9", nullptr), -1);
    // The number is a valid list but lies beyond the eight messages, so the report differs from
    // the one for an unknown command.
    EXPECT_EQ(first_report(gui), catalogue_text(26806, "9"));
    // A word that only looks like a list is an unknown command.
    gui.rec().boxes.clear();
    EXPECT_EQ(cmd_line("3abc", nullptr), -1);
    EXPECT_EQ(first_report(gui), catalogue_text(26596, "3abc"));
}

TEST_F(LineSet, CommandsThatNeedMessages) {
    EXPECT_EQ(cmd_line("needs", nullptr), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"ran"}));
    fake_folder(0, 0);
    gui.rec().boxes.clear();
    EXPECT_EQ(cmd_line("needs", nullptr), -1);
    EXPECT_EQ(first_report(gui), catalogue_text(26594, "needs"));
    EXPECT_EQ(cmd_line("3", nullptr), -1);
}

TEST_F(LineSet, UnderTheWindowsTheResultJoinsTheFoldersSet) {
    msg_folder& f = current_folder();
    EXPECT_EQ(cmd_line("sel 2", nullptr), 0);
    EXPECT_EQ(members(f.mf_group), "");
    ov_engine().gui_mode = 2;
    // The separator empties the line's own set between the two commands, yet both results reach
    // the folder's set, which collects them.
    EXPECT_EQ(cmd_line("sel 2; sel 8", nullptr), 0);
    EXPECT_EQ(members(f.mf_group), "2 8");
}

}  // namespace
