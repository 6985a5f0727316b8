/*
 * Builds a combo box as a native window and keeps its sizes in step with its entries. The
 * constructor settles the id, resources and parent, then creates the window that the list methods
 * forward to. The entries live in that window and nothing is cached here, so counts, texts and
 * selection are asked for afresh, and a box without a window answers as an empty one.
 */
#include "wingui/items/combo.h"

#include <algorithm>

#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"
#include "wingui/items/resdata.h"

OComboBox::OComboBox(OManager* parent_manager, std::uint32_t combo_style, int control_id, std::uint32_t add_flags)
    : style(combo_style) {
    // The id comes first because the resource lookup below is keyed by it.
    AssignItemId();
    if (control_id == 0) control_id = id;
    SetResourceClass(parent_manager, RC_LIST);
    if (const ItemResources* r = item_state().item_resources.Get(id)) {
        if (r->rows > 0) rows = r->rows;
        columns = r->columns;
    }
    surround = {3, 3};
    if (parent_manager) parent_manager->AddChild(this, add_flags);
    NativeCreate params;
    params.kind = NativeKind::combo;
    // A negative control id reaches the window system as 0.
    params.control_id = control_id > 0 ? control_id : 0;
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
}

NativeSize OComboBox::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    NativeSize s{0, 0};
    const int n_entries = GetCount();
    if (columns > 0) {
        s.cx = native().text_extent(wnd, "0").cx * columns;
    } else {
        for (int i = 0; i < n_entries; ++i) s.cx = std::max(s.cx, native().text_extent(wnd, GetText(i)).cx);
    }
    s.cy = native().line_height(wnd);
    s.cx += padding.cx;
    s.cy += padding.cy;
    // The additions leave room around the text for the borders and, in the two drop-down styles,
    // the button.
    switch (style & 0x3) {
    case CBS_DROPDOWN: s.cx += 22, s.cy += 9; break;
    case CBS_DROPDOWNLIST: s.cx += 33, s.cy += 9; break;
    default: s.cx += 9, s.cy += 8; break;
    }
    int n = std::min(n_entries, rows);
    // With 80 entries, rows 50 and one selected, a CBS_DROPDOWN lists 49 lines; at 16 pixels a
    // line and a closed height of 25, drop_height is 49 * 16 + 25 = 809.
    if ((style & 0x3) == CBS_DROPDOWN && GetCurSel() >= 0) --n;
    n = std::max(n, 1);
    const int item_height = wnd != 0 ? std::max(1, native().list_row_height(wnd)) : 1;
    drop_height = item_height * n + s.cy;
    return s;
}

void OComboBox::SetGeometry(const NativeRect& cell) {
    if (wnd != 0) native().set_geometry(wnd, ApplyMargins(cell));
}

void OComboBox::FitDropDown() {
    // The window system draws the open list itself: the closed window
    // keeps its place and size, and only the sizes are worked out again.
    SizeRequest req;
    req.flags = REQ_RECOMPUTE;
    (void)ComputePreferredSize(req);
}

int OComboBox::GetCount() const { return wnd != 0 ? native().list_count(wnd) : 0; }

int OComboBox::GetCurSel() const { return wnd != 0 ? native().list_current(wnd) : -1; }

void OComboBox::SetCurSel(int index) {
    // An index outside the list clears the selection instead of being passed on.
    if (wnd != 0) native().list_set_current(wnd, index >= 0 && index < GetCount() ? index : -1);
}

bool OComboBox::GetSelectedText(std::string& out) const {
    const int i = GetCurSel();
    if (i < 0) return false;
    out = GetText(i);
    return true;
}

int OComboBox::AddString(std::string_view text) {
    if (wnd == 0) return -1;
    const int n = GetCount();
    native().list_insert(wnd, n, text);
    return n;
}

int OComboBox::AddStrings(const char* const* strings) {
    if (!strings) return -1;
    int last = -1;
    for (; *strings; ++strings) {
        last = AddString(*strings);
        // A failed insertion ends the loop, and its -1 replaces the last good index.
        if (last < 0) break;
    }
    return last;
}

void OComboBox::ResetContent() {
    if (wnd != 0) native().list_set_items(wnd, {});
}

std::string OComboBox::GetText(int index) const { return wnd != 0 ? native().list_text(wnd, index) : std::string(); }
