#pragma once
// Pager frames and the windows' rows of the engine's pager.
//
// The engine writes long texts (help, listings, displayed messages,
// command output, printouts) through its pager (shell/pager.h); in the
// windows the rows installed here put the text into a text window (the
// Text Pager), a message window, the main window's output pane, or the
// printer.  OPagerFrame is the frame behind the text windows: a frame with
// a growable text buffer and a text pane; it is also the base of the
// compose and message windows.
//
// The rows by pager type:
//  - 0, 1 (help): a text window titled "Help" with its folder pane (item
//    PAGER_ID_FOLDER_PANE) shown; 2 (listings): the folders are refreshed
//    first, then a text window titled by the pager's title (else its
//    caption), else its file name abbreviated, else "Output" unless the
//    text is editable (PAGER_EDITABLE), the folder pane hidden; 3 (message
//    display): the message window the maker gives.  The text collects in
//    the frame's buffer; past the frame's text limit catalogue 22350 is
//    appended in its place and the pager stops.  At the close the text
//    pane receives the whole buffer (no size limit) and the frame pops up.
//  - 4, 5 (command output): collected for the main window's output pane
//    when main_panes lists "output" (an empty or unset main_panes shows
//    every pane, the output pane too), else shown as a type-2 text window.
//    7: always collected for the output pane.  The pane gets the text at
//    the close (kept for it while there is no main frame).
//  - 6 (printing): a print job on the printer the user chooses, document
//    "Message%d" (the pager's number), Courier New 10 pt, half an inch off
//    every side of the page; tabs stop every 8 characters, a form feed
//    starts a new page, a line longer than the page is wide goes on in the
//    next lines.  No printer chosen: PAGER_NO_OUTPUT and PAGER_FAILED, and
//    every write is refused; a printer error fails the pager
//    (PAGER_FAILED), which stops it.
// A window that could not be made fails the pager (PAGER_FAILED) and shows
// nothing; with no maker registered the terminal's row serves.

#include <cstddef>

#include "wingui/frames/frame.h"
#include "wingui/frames/gui_state.h"
#include "wingui/items/textbuf.h"

class OEdit;
struct Pager;

// Items of the text window's resource (the Text Pager, resource 285).
inline constexpr int PAGER_RESOURCE = 285;
inline constexpr int PAGER_ID_FOLDER_PANE = 286;
inline constexpr int PAGER_ID_TEXT = 288;
inline constexpr int PAGER_ID_STATUS_BAR = 289;

class OPagerFrame : public OFrame {
public:
    OPagerFrame(int frame_type, int resource_id);
    ~OPagerFrame() override;

    // Shows the frame; when a modal loop runs for another window the frame
    // runs one of its own, so that a text shown from inside a modal dialog
    // is read before control goes back.
    virtual void Popup();

    OTextBuffer buffer;                       // the text the pager writes
    std::size_t text_limit = 0x7FFFFFFF;      // the most text the pager may write
    OEdit* text_pane = nullptr;               // the frame's text item (among its panes)
};

// The makers the window layer registers (GuiState::pager_makers).
[[nodiscard]] PagerWindowMakers& pager_window_makers();

// Installs the windows' rows in the engine's pager (the main frame's
// install does it, before the session starts).  The rows serve once the
// windows are up (gui_windows_up).
void pager_install_window_rows();
