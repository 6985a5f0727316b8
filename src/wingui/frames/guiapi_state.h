#pragma once
// The engine front end's part of the window interface's state (GuiState):
// the timers, the output kept until the main frame is there, the exit that
// was asked for, and what the main frame registers with the front end.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/native.h"
#include "uisupp/uifldr.h"

class OFrame;
struct Composition;
struct msg_folder;

using GuiTimerFn = void (*)();

// One timer of the front end: the periodic check on IDT_PERIODIC, the
// engine's own timers (named by their function) on the ids after it.
struct GuiTimerSlot {
    GuiTimerFn fn = nullptr;
    int id = 0;
    bool running = false;
};

struct GuiApiState {
    // The main frame's window, where the timers live; 0 until it is made.
    NativeWnd timer_window = 0;
    GuiTimerSlot periodic;               // id 101
    std::vector<GuiTimerSlot> timers;    // the engine's, ids 102 on
    // What was printed before the main frame existed, and what a message
    // box could not be shown for: handed to the output pane once it is
    // there, so that no message is lost.
    std::string early_output;
    // The status line's text of the last print_status.
    std::string status_text;
    // Set once the exit processing ran: the program's status.  The event
    // loop ends and main returns it.
    std::optional<int> exit_status;
    // Makes and shows the main frame (registered by the main frame's unit).
    std::function<OFrame*()> main_frame_maker;
    // Appends text to the main frame's output pane (registered with it).
    std::function<void(std::string_view)> output_pane;
    // Shows the messages of a folder read so far while the rest loads (the
    // summaries list registers it): the folder and how many are read.
    std::function<void(msg_folder&, int)> loading_view;
    // Runs before the exit's folder work: the application saves the main
    // window's placement.
    std::function<void()> before_exit;
    // The open folders as the windows list them.
    FolderList folders;
    // The login window while it is up (owner of boxes made without a frame).
    NativeWnd login_window = 0;
    // The text item the textedit command acts on (set-item): its frame and
    // its id, looked up again at each use, since the frame may be gone.
    OFrame* text_frame = nullptr;
    int text_item_id = -1;
    // The compose window's side of the engine's compose hooks (the window
    // layer registers them; empty: the plain table's answers).
    std::function<int(Composition&)> compose_open;
    std::function<int(int, const char*, Composition&)> compose_escape;
    std::function<void(Composition&)> compose_refresh;
};
