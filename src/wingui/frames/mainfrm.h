#pragma once
// The main frame: the frame of the program's main view, a child window of
// the main window made once by the window front end's main-window call and
// the frame in which engine-side commands run.  From top to bottom it holds
// the toolbar pane, the open folders, the folder pane (the folder selector
// and the message field, the status line at its right), the summaries of
// the folder, the script-defined buttons, the output pane, the command line
// and the status bar; the menu bar is the script-defined main menu.  Which
// panes show, and in what order, the variables main_panes and
// main_pane_order say (main_panes is followed while the program runs).
//
// The frame's title follows its folder; its icon says whether new mail
// arrived in any open folder or waits in the system mailbox; the main
// window's status bar shows the folder's status line (main_folder_title).
// Closing the frame's own window minimises the main window; quitting goes
// through "quit".

#include <string_view>

#include "wingui/frames/frame.h"

class OOutputPane;
class OCommandLine;
struct callback_record;

// Item ids of the main frame's panes, as its pane-name table gives them.
inline constexpr int MAIN_ID_TOOLBAR = 2;
inline constexpr int MAIN_ID_FOLDER_LIST = 3;    // "status": the open folders' status lines
inline constexpr int MAIN_ID_FOLDER_PANE = 4;
inline constexpr int MAIN_ID_SUMMARIES = 11;
inline constexpr int MAIN_ID_BUTTONS = 13;
inline constexpr int MAIN_ID_OUTPUT = 14;
inline constexpr int MAIN_ID_COMMAND = 15;
inline constexpr int MAIN_ID_STATUS_BAR = 18;

class OMainFrame : public OFrame {
public:
    OMainFrame();
    ~OMainFrame() override;

    void BuildPanes() override;
    void UpdateDisplay(std::uint32_t bits) override;
    int Close() override;

    // The frame window's title: the abbreviated path of the frame's folder.
    void SetTitleFromFolder();
    // The frame window's placement kept under "MainFramePos", else the
    // whole of the main window (maximised).
    void RestorePlacement();
    // Switches the frame window's icon when new mail came or went since
    // the last call.
    void UpdateNewMailIcon();
    // Appends engine output to the output pane (nothing before it exists).
    void AppendOutput(std::string_view text);

    // Whether new mail is there: an open folder in use flagged with new
    // mail, or a system mailbox that grew since new mail was last taken in.
    [[nodiscard]] static bool NewMailPresent();

    NativeImage new_mail_icon = 0;    // owned
    NativeImage no_mail_icon = 0;     // owned
    OOutputPane* output = nullptr;    // the panes belong to the frame's tree of items
    OCommandLine* command_line = nullptr;
    OFrameItem* folder_list = nullptr;
    OFrameItem* summaries = nullptr;

private:
    int new_mail_shown_ = -1;         // what the icon shows: -1 not set yet
    callback_record* panes_watch_ = nullptr;
};

// The main frame's output pane while it exists, else null.
OOutputPane* MainOutputPane();

// Registers with the window front end how the main frame is made (the main
// window first when there is none; the frame built and shown) and where
// output goes (its output pane).  Before engine_main.
void MainFrameInstall();
