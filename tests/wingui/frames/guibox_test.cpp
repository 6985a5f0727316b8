// The engine's message boxes and questions in the windows.
#include "wingui/frames/guibox.h"

#include <gtest/gtest.h>

#include <string>

#include "support/native/native_fake.h"

namespace {

// Levels 0, 1, 3 and 4 share the error caption and icon, while 5 and 8 have their own. Numbers
// without an entry of their own, such as 6, 11 or the negative -1, fall back to the plain message
// caption with no icon.
TEST(GuiBox, TheLevelGivesCaptionAndIcon) {
    const struct {
        int level;
        const char* caption;
        unsigned flags;
    } cases[] = {
        {0, "Orvex 4.0 - Error", MB_ICONEXCLAMATION},
        {1, "Orvex 4.0 - Error", MB_ICONEXCLAMATION},
        {3, "Orvex 4.0 - Error", MB_ICONEXCLAMATION},
        {4, "Orvex 4.0 - Error", MB_ICONEXCLAMATION},
        {5, "Orvex 4.0 - Warning", MB_ICONSTOP},
        {8, "Orvex 4.0 - Information", MB_ICONINFORMATION},
        {6, "Orvex 4.0 - Message", MB_OK},
        {9, "Orvex 4.0 - Message", MB_OK},
        {11, "Orvex 4.0 - Message", MB_OK},
        {-1, "Orvex 4.0 - Message", MB_OK},
    };
    for (const auto& c : cases) {
        const GuiBoxStyle s = gui_message_box_style(c.level);
        EXPECT_STREQ(s.caption, c.caption) << c.level;
        EXPECT_EQ(s.flags, c.flags) << c.level;
    }
}

// Each flags value is a sum of button set, icon and default button. Type 2 gives 0x123: 0x3 for
// yes/no/cancel, 0x20 for the question icon and 0x100 to make the second button the default. Type
// 4 has 0x200 instead, so Enter picks the third button, Cancel. An unknown type gives an empty
// caption and no flags.
TEST(GuiBox, TheQuestionTypeGivesCaptionButtonsAndDefault) {
    // The flags of each type as the window system's question boxes number
    // them.
    const struct {
        int type;
        const char* caption;
        unsigned flags;
    } cases[] = {
        {0, "Choice", 0x23},  {1, "Choice", 0x23},  {2, "Choice", 0x123},
        {3, "Choice", 0x24},  {4, "Choice", 0x223}, {5, "Warning", 0x34},
        {6, "Warning", 0x134}, {7, "Warning", 0x31}, {8, "Warning", 0x131},
        {9, "", 0},           {-1, "", 0},
    };
    for (const auto& c : cases) {
        const GuiBoxStyle s = gui_confirm_style(c.type);
        EXPECT_STREQ(s.caption, c.caption) << c.type;
        EXPECT_EQ(s.flags, c.flags) << c.type;
    }
}

// The question type stays at 4, so the answer is seen to depend on the button alone. A result of
// 0, which is what the window system returns when a box could not be shown, counts as Cancel (4)
// and never as consent.
TEST(GuiBox, TheButtonGivesTheEnginesAnswer) {
    NativeFake fake;
    const struct {
        int button;
        int answer;
    } cases[] = {{ID_YES, 1}, {ID_OK, 1}, {ID_NO, 2}, {ID_CANCEL, 4}, {0, 4}};
    for (const auto& c : cases) {
        fake.box_answers.push_back(c.button);
        EXPECT_EQ(window_confirm(4, "Really?", 0), c.answer) << c.button;
    }
    // One box per case; the assertion stops the test here if none was recorded, since the next
    // line indexes the list.
    ASSERT_EQ(fake.boxes.size(), 5u);
    EXPECT_EQ(fake.boxes[0], "Choice|Really?");
}

// No answer is queued here, so the fake replies with ID_OK by itself. It records each box as
// caption, a bar, then text.
TEST(GuiBox, AMessageBoxShowsTheTextUnderItsCaption) {
    NativeFake fake;
    EXPECT_EQ(window_message_box(5, "No such folder.", 0), ID_OK);
    EXPECT_EQ(window_message_box(3, "Bad.", 0), ID_OK);
    EXPECT_EQ(fake.boxes,
              (std::vector<std::string>{"Orvex 4.0 - Warning|No such folder.", "Orvex 4.0 - Error|Bad."}));
}

}  // namespace
