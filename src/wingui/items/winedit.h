#pragma once
// The one-line text field item: a native single-line field with the item
// mix-in.  Return in it sends the accept notification (NC_ACCEPT) with its
// control id to the parent manager, from where it reaches the frame's
// panes.  (What the multi-line editors add, key bindings and text actions,
// is not here.)

#include <cstdint>
#include <string>
#include <string_view>

#include "wingui/items/static.h"   // WS_BORDER
#include "wingui/items/winitem.h"

class OManager;

// Window style words of fields, as callers give them.
inline constexpr std::uint32_t ES_MULTILINE = 0x0004;
inline constexpr std::uint32_t ES_READONLY = 0x0800;

class OWinEdit : public WinItem, public NativeEvents {
public:
    // Takes the next item id (a control id of 0 becomes the item id),
    // resolves class Text (read-only), EditText (multi-line) or Inputfield,
    // takes the visible lines and fill width from the resources' rows and
    // columns when they are set, joins `parent` with `add_flags` and
    // creates the window with the item's default label as its text.
    OWinEdit(OManager* parent, std::uint32_t style, int control_id, std::uint32_t add_flags);

    // Average character width x fill width, character height x visible
    // lines + 6; plus the padding, (8, 8) for a border and a scroll bar's
    // width with WS_VSCROLL.
    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;
    // The frame becomes current and the field takes the focus, its text
    // selected.
    void SetFocus() override;
    void SetText(std::string_view text) override;

    [[nodiscard]] std::string GetText() const;
    void DeleteAll() { SetText(""); }
    [[nodiscard]] int GetColumns() const { return fill_width; }
    void SetColumns(int n) { fill_width = n; }

    void on_destroy() override { wnd = 0; }

    std::uint32_t style = 0;
    int visible_lines = 1;
    int fill_width = 0;
};
