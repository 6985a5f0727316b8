#pragma once
// The text field item on the ordinary native field: one-line input
// fields, read-only texts and multi-line editors (the compose body).
// Return in a one-line field sends the accept notification (NC_ACCEPT)
// with its control id to the parent manager, from where it reaches the
// frame's panes.

#include <cstdint>
#include <string>
#include <string_view>

#include "wingui/items/edit.h"
#include "wingui/items/listbox.h"   // WS_HSCROLL, WS_VSCROLL
#include "wingui/items/static.h"    // WS_BORDER

class OManager;

class OWinEdit : public OEdit {
public:
    // Takes the next item id (a control id of 0 becomes the item id),
    // resolves class Text (read-only), EditText (multi-line) or Inputfield,
    // takes the visible lines and fill width from the resources' rows and
    // columns when they are set, joins `parent` with `add_flags` and
    // creates the window with the item's default label as its text.
    // `style` holds the ES_ bits and the WS_ bits (WS_BORDER, WS_VSCROLL,
    // WS_HSCROLL) in one word.
    OWinEdit(OManager* parent, std::uint32_t style, int control_id, std::uint32_t add_flags);

    // Average character width x fill width, character height x visible
    // lines + 6; plus the padding, (8, 8) for a border and a scroll bar's
    // width with WS_VSCROLL or WS_HSCROLL.
    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    // The actions are OEdit's (the character and line motions are the
    // field's own keys).

    void SetColumns(int n) { fill_width = n; }
};
