/*
 * Builds a row-column holding a label and an edit field, with a button added on request. The
 * constructor makes the row-column first because the parts take it as their parent. Later changes
 * to the parts end by invalidating the row's layout where sizes may differ.
 */
#include "wingui/items/labeltext.h"

#include "wingui/items/button.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/listbox.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/static.h"
#include "wingui/items/winedit.h"

OLabelText::OLabelText(OManager* parent, int field_id, std::uint32_t rc_flags, std::uint32_t style_high,
                       std::uint32_t style_low) {
    if (parent) AttachToFrame(*parent);
    // Words 0x5000 and 0x0080 give 0x50000080.
    std::uint32_t field_style = (style_high << 16) | style_low;
    if (rc_flags & LT_MULTILINE) field_style |= ES_MULTILINE | WS_VSCROLL;
    // LT_MULTILINE is RC_SAME_SIZE to the row-column.
    row_column = new ORowColumn(parent, rc_flags);
    label = new OStatic(row_column, std::nullopt, SS_LEFT, 0, 0);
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
    label->SetText(text);
}

void OLabelText::SetButtonText(std::string_view text) {
    if (!button) return;
    native().set_text(button->wnd, text);
    // The text went straight to the native window, so the button's remembered size has to be
    // dropped here.
    button->InvalidatePreferredSize();
    row_column->InvalidateLayout();
}

void OLabelText::LinkLabels(OLabelText& other) {
    if (&other == this) return;
    // `other`'s label joins this label's ring, right after it.
    ItemConstraints::LeaveRing(other.label);
    // Read after `other` has left its ring. With a ring A, B, linking C to A gives A, C, B; a
    // label on its own is followed by itself.
    WinItem* after = label->constraints ? label->constraints->same_size_next : nullptr;
    ItemConstraints::SetSameSizeNext(other.label, after ? after : label);
    ItemConstraints::SetSameSizeNext(label, other.label);
    row_column->InvalidateLayout();
    other.row_column->InvalidateLayout();
}
