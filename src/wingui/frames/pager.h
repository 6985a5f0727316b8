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

#include <cstddef>
#include <functional>

#include "wingui/frames/frame.h"
#include "wingui/items/textbuf.h"

class OBigEdit;
class OEdit;
struct Pager;

class OPagerFrame : public OFrame {
public:
    OPagerFrame(int frame_type, int resource_id);
    ~OPagerFrame() override;

    // Shows the frame; when a modal loop runs elsewhere the frame runs one
    // of its own, so that a text shown from inside a modal dialog is read
    // before control goes back.
    virtual void Popup();

    OTextBuffer buffer;                       // the text the pager writes
    std::size_t text_limit = 0x7FFFFFFF;      // the most text the pager may write
    OEdit* text_pane = nullptr;               // the frame's text item (among its panes)
};

// What the window layer makes for the pager rows (windows_install fills
// them): a text window (the Text Pager, its panes built, set up from the
// pager: editable flag and file name), and the message window for a
// display (the current folder's reusable one, else a new one; `pinned`
// asks for a new top-level one).  Null when it could not be made.
struct PagerWindowMakers {
    std::function<OPagerFrame*(const Pager& pager)> text_window;
    std::function<OPagerFrame*(bool pinned)> message_window;
};
[[nodiscard]] PagerWindowMakers& pager_window_makers();

// Installs the windows' rows in the engine's pager (the main window does
// it when it starts).
void pager_install_window_rows();
