#include "wingui/items/labeltext.h"

#include <algorithm>

#include "wingui/items/button.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/listbox.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/winedit.h"

OPaneLabel::OPaneLabel(OManager* parent_manager, std::uint32_t add_flags) {
    AssignItemId();
    SetResourceClass(parent_manager, RC_LABEL);
    flags |= WI_PARENT_COLORS | WI_NO_TABSTOP;
    if (parent_manager) parent_manager->AddChild(this, add_flags);
    NativeCreate params;
    params.kind = NativeKind::label;
    params.text = GetItemText();
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
}

NativeSize OPaneLabel::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    const NativeSize t = native().text_extent(wnd, GetText());
    return {t.cx + padding.cx, std::max(t.cy, native().line_height(wnd)) + padding.cy};
}

void OPaneLabel::SetGeometry(const NativeRect& cell) {
    if (wnd != 0) native().set_geometry(wnd, ApplyMargins(cell));
}

void OPaneLabel::Show(int show_command) {
    if (wnd != 0) native().show(wnd, show_command);
}

void OPaneLabel::SetText(std::string_view text) {
    if (wnd == 0 || native().text(wnd) == text) return;
    native().set_text(wnd, text);
    InvalidatePreferredSize();
    if (parent) parent->InvalidateLayout();
}

std::string OPaneLabel::GetText() const { return wnd != 0 ? native().text(wnd) : std::string(); }

OLabelText::OLabelText(OManager* parent, int field_id, std::uint32_t rc_flags, std::uint32_t style_high,
                       std::uint32_t style_low) {
    if (parent) AttachToFrame(*parent);
    std::uint32_t field_style = (style_high << 16) | style_low;
    if (rc_flags & LT_MULTILINE) field_style |= ES_MULTILINE | WS_VSCROLL;
    // LT_MULTILINE is RC_SAME_SIZE to the row-column.
    row_column = new ORowColumn(parent, rc_flags);
    label = new OPaneLabel(row_column, 0);
    field = new OWinEdit(row_column, field_style, field_id, 0);
    if (field->GetColumns() == 0) field->SetWidthAttach(ATTACH_FILL);
}

void OLabelText::AddButton() {
    if (button) return;
    button = new OButton(row_column, 0, 0, 0);
    button->SetHeightAttach(ATTACH_FILL);
    field->SetHeightAttach(ATTACH_CENTER);
    row_column->InvalidateLayout();
}

void OLabelText::SetLabel(std::string_view text) {
    native().set_text(label->wnd, text);
    label->InvalidatePreferredSize();
    row_column->InvalidateLayout();
}

void OLabelText::SetButtonText(std::string_view text) {
    if (!button) return;
    native().set_text(button->wnd, text);
    button->InvalidatePreferredSize();
    row_column->InvalidateLayout();
}

void OLabelText::LinkLabels(OLabelText& other) {
    if (&other == this) return;
    // `other`'s label joins this label's ring, right after it.
    ItemConstraints::LeaveRing(other.label);
    WinItem* after = label->constraints ? label->constraints->same_size_next : nullptr;
    ItemConstraints::SetSameSizeNext(other.label, after ? after : label);
    ItemConstraints::SetSameSizeNext(label, other.label);
    row_column->InvalidateLayout();
    other.row_column->InvalidateLayout();
}
