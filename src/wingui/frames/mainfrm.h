#pragma once
// The main frame: the frame of the program's main view, a child window of
// the main window made once by the window front end's main-window call and
// the frame in which engine-side commands run.  This build holds its output
// pane (the engine's output is appended there) above its command line (a
// line typed there runs in this frame's context when Return is pressed,
// and the field is emptied).  Closing the frame's own window minimises the
// main window; quitting goes through "quit".

#include <string_view>

#include "wingui/frames/frame.h"

class OOutputPane;
class OCommandLine;

class OMainFrame : public OFrame {
public:
    OMainFrame();
    ~OMainFrame() override;

    void BuildPanes() override;
    void UpdateDisplay(std::uint32_t bits) override;
    int Close() override;
    bool OnCmdMsg(int id, int code) override;

    // The frame window's title: the abbreviated path of the frame's folder.
    void SetTitleFromFolder();
    // Appends engine output to the output pane (nothing before it exists).
    void AppendOutput(std::string_view text);

    OOutputPane* output = nullptr;       // owned by the frame's tree of items
    OCommandLine* command_line = nullptr;
};

// The main frame's output pane while it exists, else null.
OOutputPane* MainOutputPane();

// Registers with the window front end how the main frame is made (the main
// window first when there is none; the frame built and shown) and where
// output goes (its output pane).  Before engine_main.
void MainFrameInstall();
