#pragma once
// The window interface's part of the program's state: what the frames,
// their windows and the application share.  One record, part of the engine
// record, reached through gui_state(); tests make a fresh one with
// gui_state_reset() (or with the engine's reset).

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "wingui/frames/guiapi_state.h"
#include "wingui/items/textbuf.h"

class OFrame;
class OFrameWindow;
class OMdiFrameWnd;
class OApp;
class OManager;
class OFrameItem;
class OPagerFrame;
class OTaskMeterFrame;
struct Pager;
struct SyncScenario;
struct SyncPreviewRow;

// The panes of the window layer (wingui/windows) that frames build among
// their standard panes: that layer registers their makers when the program
// starts (a maker left empty builds nothing).  A maker builds its pane in
// `parent` with the placement flags and answers it; the pane belongs to
// the frame it attached itself to.
struct PaneMakers {
    using Maker = std::function<OFrameItem*(OManager& parent, std::uint32_t add_flags)>;
    Maker summaries;       // the main frame's message summaries
    Maker folder_list;     // the open folders
    Maker message_field;   // the typed message list
    Maker message_label;   // "Messages: " and the selection
};

// What the window layer makes for the engine's pager rows (frames/pager.h;
// windows_install fills them): a text window (the Text Pager, its panes
// built, set up from the pager: editable flag and file name), and the
// message window for a display (the current folder's reusable one, else a
// new one; `pinned` asks for a new top-level one).  Null when it could not
// be made; a maker left empty leaves the text to the terminal's row.
struct PagerWindowMakers {
    std::function<OPagerFrame*(const Pager& pager)> text_window;
    std::function<OPagerFrame*(bool pinned)> message_window;
};

// The printer state of one print pager (the print row's context): the job
// and where the next line goes, in the page's pixels.
struct PagerPrintState {
    NativePrintJob job = 0;
    int line_height = 0;
    int chars_per_line = 0;
    int y = 0, left = 0, top = 0, bottom = 0;
    bool page_begun = true;   // the page y stands on was begun (the first by the job)
    std::string partial;      // text after the last line end, printed with the next line or at the end
};

// What an open pager of the window rows keeps: the text collected for the
// output pane, or the printer's state.
struct PagerRowState {
    OTextBuffer collected;
    PagerPrintState print;
};

// Dialogs of the window layer that frames and the engine's questions
// open (windows_install fills them; one left empty is not there: the
// front end then answers as the plain table does).
struct WindowDialogs {
    // The setup dialog for the application's user: 902 OK, 903 Cancel, 3
    // when it could not start.
    std::function<int(std::uint32_t owner)> setup;
    // The synchronisation's questions (the engine's gui_sync_*).
    std::function<int(const std::vector<SyncScenario>& list)> sync_select;
    std::function<int(const SyncScenario& scenario)> sync_confirm;
    std::function<bool(std::vector<SyncPreviewRow>& rows)> sync_preview;
    std::function<bool(SyncScenario& scenario, void* parent)> sync_edit;
};

struct GuiState {
    OFrame* active_frame = nullptr;    // made current by OFrame::MakeCurrent
    OFrame* main_frame = nullptr;      // null until the main window is up
    std::list<OFrame*> frames;         // every live frame, in construction order
    OFrame* dying_frame = nullptr;     // the frame whose destruction is under way
    bool closing_by_command = false;   // "dialog -c" or a compose escape closes a frame
    OMdiFrameWnd* main_window = nullptr;   // the main window (not owned)
    OFrameWindow* modal_window = nullptr;  // the window running a modal loop
    int busy_count = 0;                // depth of the counted wait cursor
    std::vector<int> dialog_busy;      // the counts set aside by the dialogs' loops now running
    int command_depth = 0;             // commands running now (the timer waits for 0)
    bool exiting = false;              // the program is ending: frames go at once
    bool connected_seen = false;       // the callback on "connected" has run
    bool connected_state = false;      // what it last saw
    OApp* app = nullptr;
    // The task meter's window while there is one (taskmeter.h).
    OTaskMeterFrame* task_meter = nullptr;
    // The Window menu's entries after its four fixed ones, in order: each
    // raises its frame; `checked` marks the current frame's.
    struct WindowMenuEntry {
        std::string caption;
        int command_id = 0;
        bool checked = false;
    };
    std::vector<WindowMenuEntry> window_menu;

    // The session's user, as the login or the unattended start found it.
    std::string user_name;
    std::string user_ini_path;         // the user's profile; empty until known
    bool auto_login = false;           // started unattended ("@profile")
    std::uint32_t profile_box_owner = 0;   // owner of the profile readers' boxes
    std::set<std::string> unreadable_reported;  // profiles already said unreadable
    bool password_file_allowed = false;    // the user agreed to a password file

    GuiApiState api;                   // the engine's front end (guiapi.h)
    PaneMakers pane_makers;
    PagerWindowMakers pager_makers;
    WindowDialogs dialogs;
    // The open pagers of the output and print rows, by pager (an entry of a
    // pager dropped without its close is taken over by the next open at
    // its address).
    std::map<const Pager*, PagerRowState> pager_rows;
    // The printer the Print Messages dialog chose, for the one print command
    // it runs: the print pager prints on it instead of asking and takes it
    // (0 again).  0 at every other time.
    NativePrinter print_printer = 0;
};

GuiState& gui_state();
// Forgets everything (tests): frames still alive are not deleted.
void gui_state_reset();
