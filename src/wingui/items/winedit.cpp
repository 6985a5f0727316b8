#include "wingui/items/winedit.h"

#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/listbox.h"
#include "wingui/items/manager.h"
#include "wingui/items/resdata.h"

namespace {

constexpr int kScrollBarSize = 16;

}  // namespace

OWinEdit::OWinEdit(OManager* parent_manager, std::uint32_t edit_style, int control_id, std::uint32_t add_flags)
    : style(edit_style) {
    AssignItemId();
    if (control_id == 0) control_id = id;
    const int cls = (style & ES_READONLY) ? RC_TEXT : (style & ES_MULTILINE) ? RC_EDIT_TEXT : RC_INPUTFIELD;
    SetResourceClass(parent_manager, cls);
    if (style & ES_READONLY) flags |= WI_NO_TABSTOP;
    if (const ItemResources* r = item_state().item_resources.Get(id)) {
        if (r->rows > 0) visible_lines = r->rows;
        if (r->columns > 0) fill_width = r->columns;
    }
    surround = {3, 3};
    if (parent_manager) parent_manager->AddChild(this, add_flags);
    NativeCreate params;
    params.kind = (style & ES_MULTILINE) ? NativeKind::multiline : NativeKind::edit;
    params.control_id = control_id > 0 ? control_id : 0;
    if (style & ES_READONLY) params.style |= NS_READONLY;
    params.text = std::string(ItemDefaultLabel(id));
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
}

NativeSize OWinEdit::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    NativeSize s{native().text_extent(wnd, "0").cx * fill_width + padding.cx,
                 native().line_height(wnd) * visible_lines + 6 + padding.cy};
    if (style & WS_BORDER) s.cx += 8, s.cy += 8;
    if (style & WS_VSCROLL) s.cx += kScrollBarSize;
    if (style & WS_HSCROLL) s.cy += kScrollBarSize;
    return s;
}

void OWinEdit::SetGeometry(const NativeRect& cell) {
    if (wnd != 0) native().set_geometry(wnd, ApplyMargins(cell));
}

void OWinEdit::SetFocus() {
    if (frame) frame->MakeCurrent();
    if (wnd == 0) return;
    native().set_focus(wnd);
    if (!(style & ES_MULTILINE)) native().select_text(wnd, 0, -1);
}

void OWinEdit::SetText(std::string_view text) {
    if (wnd != 0) native().set_text(wnd, text);
}

std::string OWinEdit::GetText() const { return wnd != 0 ? native().text(wnd) : std::string(); }
