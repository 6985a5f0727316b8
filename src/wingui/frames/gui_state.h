#pragma once
// The window interface's part of the program's state: what the frames,
// their windows and the application share.  One record, reached through
// gui_state(); tests make a fresh one with gui_state_reset().

#include <cstdint>
#include <list>

#include "wingui/frames/guiapi_state.h"

class OFrame;
class OFrameWindow;
class OApp;

struct GuiState {
    OFrame* active_frame = nullptr;    // made current by OFrame::MakeCurrent
    OFrame* main_frame = nullptr;      // null until the main window is up
    std::list<OFrame*> frames;         // every live frame, in construction order
    OFrame* dying_frame = nullptr;     // the frame whose destruction is under way
    bool closing_by_command = false;   // "dialog -c" or a compose escape closes a frame
    OFrameWindow* main_window = nullptr;   // the main window's object
    OFrameWindow* modal_window = nullptr;  // the window running a modal loop
    int busy_count = 0;                // depth of the counted wait cursor
    int command_depth = 0;             // commands running now (the timer waits for 0)
    bool exiting = false;              // the program is ending: frames go at once
    bool connected_seen = false;       // the callback on "connected" has run
    bool connected_state = false;      // what it last saw
    OApp* app = nullptr;
    GuiApiState api;                   // the engine's front end (guiapi.h)
};

GuiState& gui_state();
// Forgets everything (tests): frames still alive are not deleted.
void gui_state_reset();
