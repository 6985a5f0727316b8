// The line editor's motions: history recall with Up and Down, moving with
// Left and Right, and editing in the middle of the line.
#include <gtest/gtest.h>

#include <string>

#include "shell/history.h"
#include "shell/keybind.h"
#include "term/line_input.h"
#include "term/key_script.h"

namespace {

constexpr const char* up = "\033[A";
constexpr const char* down = "\033[B";
constexpr const char* left = "\033[D";
constexpr const char* right = "\033[C";

struct MotionCase {
    const char* name;
    std::string keys;
    const char* line;
};

std::string k(std::initializer_list<std::string> parts) {
    std::string s;
    for (const std::string& p : parts) s += p;
    return s;
}

// The history holds "first one" then "second".
const MotionCase motion_cases[] = {
    {"up_recalls_the_last", k({up, "\r"}), "second"},
    {"up_twice_the_one_before", k({up, up, "\r"}), "first one"},
    {"up_past_the_oldest_stays", k({up, up, up, "\r"}), "first one"},
    {"down_comes_back_to_the_typed_line", k({"typed", up, up, down, down, "\r"}), "typed"},
    {"down_without_up_changes_nothing", k({"ab", down, "\r"}), "ab"},
    {"left_then_insert", k({"ac", left, "b\r"}), "abc"},
    {"left_at_the_start_stays", k({"a", left, left, "b\r"}), "ba"},
    {"right_at_the_end_stays", k({"a", right, "b\r"}), "ab"},
    {"erase_in_the_middle", k({"abc", left, "\x7f\r"}), "ac"},
    {"kill_leaves_the_right_part", k({"abcd", left, left, "\x15\r"}), "cd"},
    {"left_over_a_utf8_character", k({"a\xc3\xa9", left, "x\r"}), "ax\xc3\xa9"},
    {"edit_a_recalled_line", k({up, left, left, "X\r"}), "secoXnd"},
    {"application_mode_keys", k({"\033OA\033OD!\r"}), "secon!d"},
    {"a_lone_escape_is_kept", k({"\033x\r"}), "\033x"},
};

class Motion : public ::testing::TestWithParam<MotionCase> {};

TEST_P(Motion, EditsTheLine) {
    const MotionCase& c = GetParam();
    set_history_size(10);
    add_history({"first", "one"});
    add_history({"second"});
    KeyScript term(c.keys);
    ScriptedInput in(term);
    std::string line;
    EXPECT_GE(read_line("", line), 0);
    EXPECT_EQ(line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Keys, Motion, ::testing::ValuesIn(motion_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The terminal is left showing the line as it is: the part right of the
// cursor is drawn again after an insertion.
TEST(LineMotion, InsertionRedrawsTheRest) {
    KeyScript term(k({"ac", left, "b\r"}));
    ScriptedInput in(term);
    std::string line;
    ASSERT_EQ(read_line("", line), 3);
    EXPECT_EQ(term.screen, "ac\bbc\b" "c\n");
}

// A binding of the same keys in the command map comes before the editor's.
TEST(LineMotion, AMapBindingComesFirst) {
    add_history({"old"});
    key_bindings().command_map = {{KEY_MACRO, "\033[A", "mapped"}};
    KeyScript term(k({up, "\r"}));
    ScriptedInput in(term);
    std::string line;
    ASSERT_GE(read_line("", line), 0);
    EXPECT_EQ(line, "mapped");
}

}  // namespace
