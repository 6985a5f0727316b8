#pragma once
// The engine's message boxes and questions in the windows: which caption,
// icon and buttons each message level and question type gets, and the
// boxes themselves (through the window system's message box, modal for
// the application).

#include <string>
#include <string_view>

#include "platform/qt/native.h"

struct GuiBoxStyle {
    const char* caption;  // "" for none
    unsigned flags;       // MB_ buttons, icon and default button
};

// The box of an engine message of `level` (the MsgLevel): levels 0 to 4
// "Orvex 4.0 - Error" with the exclamation icon, 5 "Orvex 4.0 - Warning"
// with the stop icon, 8 "Orvex 4.0 - Information" with the information
// icon, any other "Orvex 4.0 - Message" without an icon; an OK button.
[[nodiscard]] GuiBoxStyle gui_message_box_style(int level);

// The box of a question of `type`: 0 and 1 Yes/No/Cancel, 2 the same with
// No the default, 3 Yes/No, 4 Yes/No/Cancel with Cancel the default, all
// "Choice" with the question icon; 5 Yes/No, 6 the same with No the
// default, 7 OK/Cancel, 8 the same with Cancel the default, all "Warning"
// with the exclamation icon; any other type a plain OK box without caption.
[[nodiscard]] GuiBoxStyle gui_confirm_style(int type);

// The engine's answer for the button a question box answered: 1 OK or Yes,
// 2 No, 4 anything else (Cancel, the box closed).
[[nodiscard]] int gui_confirm_answer(int button);

// Shows the message box of `level` owned by `owner` (0: none); the
// window system's answer.
int window_message_box(int level, std::string_view text, NativeWnd owner);
// Asks the question of `type` in a box owned by `owner`; 1, 2 or 4.
int window_confirm(int type, std::string_view text, NativeWnd owner);
