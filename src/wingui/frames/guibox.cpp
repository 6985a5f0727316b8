/*
 * Turns message levels and question types into caption and flag pairs, shows the native box, and
 * for questions reduces the pressed button to the engine's 1, 2 or 4.
 */
#include "wingui/frames/guibox.h"

#include <iterator>

namespace {

constexpr unsigned choice = MB_ICONQUESTION;
constexpr unsigned warning = MB_ICONEXCLAMATION;

// By question type, 0 to 8.
constexpr GuiBoxStyle confirm_styles[] = {
    {"Choice", MB_YESNOCANCEL | choice},
    {"Choice", MB_YESNOCANCEL | choice},
    {"Choice", MB_YESNOCANCEL | choice | MB_DEFBUTTON2},
    {"Choice", MB_YESNO | choice},
    {"Choice", MB_YESNOCANCEL | choice | MB_DEFBUTTON3},
    {"Warning", MB_YESNO | warning},
    {"Warning", MB_YESNO | warning | MB_DEFBUTTON2},
    {"Warning", MB_OKCANCEL | warning},
    {"Warning", MB_OKCANCEL | warning | MB_DEFBUTTON2},
};

}  // namespace

GuiBoxStyle gui_message_box_style(int level) {
    // Levels are matched by number, so 6, 7, anything above 8 and negative values all reach the
    // last return.
    if (level >= 0 && level <= 4) return {"Orvex 4.0 - Error", MB_OK | MB_ICONEXCLAMATION};
    if (level == 5) return {"Orvex 4.0 - Warning", MB_OK | MB_ICONSTOP};
    if (level == 8) return {"Orvex 4.0 - Information", MB_OK | MB_ICONINFORMATION};
    return {"Orvex 4.0 - Message", MB_OK};
}

GuiBoxStyle gui_confirm_style(int type) {
    // The bound follows the table's size, so rows must stay in question type order. Type 9 gets a
    // plain OK box, and pressing OK there still counts as 1.
    if (type < 0 || type >= static_cast<int>(std::size(confirm_styles))) return {"", MB_OK};
    return confirm_styles[type];
}

int gui_confirm_answer(int button) {
    if (button == ID_OK || button == ID_YES) return 1;
    if (button == ID_NO) return 2;
    return 4;
}

int window_message_box(int level, std::string_view text, NativeWnd owner) {
    const GuiBoxStyle s = gui_message_box_style(level);
    return native().message_box(owner, text, s.caption, s.flags);
}

int window_confirm(int type, std::string_view text, NativeWnd owner) {
    const GuiBoxStyle s = gui_confirm_style(type);
    return gui_confirm_answer(native().message_box(owner, text, s.caption, s.flags));
}
