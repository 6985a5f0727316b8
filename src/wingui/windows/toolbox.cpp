/*
 * Keeps a grid of script buttons balanced while buttons come and go. The panel lets its base class
 * add or remove the widget, then Rebalance counts the container's children and sets the buttons
 * per line from ToolboxColumns. BuildPanes attaches the panel to the container first, since
 * without one Rebalance does nothing.
 */
#include "wingui/windows/toolbox.h"

#include <cstdint>

#include "wingui/frames/framedb.h"
#include "wingui/items/btnitem.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"

int ToolboxColumns(int buttons) {
    // The arithmetic of a 16-bit count: the grid of a list longer than any
    // window holds stays defined.
    const auto n = static_cast<std::int16_t>(buttons);
    if (n <= 0) return 1;
    const int goal = 4 * n / 3;
    int c = 1;
    while (c * c < goal) ++c;
    // Looks for the widest line that leaves no gap. For 9 buttons the goal is 12 and c starts at
    // 4; 4 does not divide 9 but 3 does, giving three lines of 3.
    for (int k = c; k >= 2; --k) {
        if (n % k == 0) {
            c = k;
            break;
        }
    }
    // For 3 buttons c is 2, which does not divide 3, but 3 does, so they stand in one line.
    if (n % c != 0 && n % (c + 1) == 0) ++c;
    return c;
}

void OToolboxPanel::AddButton(ButtonItem& button, ButtonList& list) {
    OToolButtonPanel::AddButton(button, list);
    // Must follow the base call, because the count is taken from the widgets now in the container.
    Rebalance();
}

void OToolboxPanel::RemoveButton(ButtonItem& button) {
    OToolButtonPanel::RemoveButton(button);
    Rebalance();
}

void OToolboxPanel::Rebalance() {
    if (!container) return;
    if (auto* row = dynamic_cast<ORowColumn*>(container)) row->SetMaxPerLine(ToolboxColumns(row->GetChildCount()));
    container->InvalidateLayout();
}

OToolboxFrame::OToolboxFrame() : OFrame(FT_TOOLBOX, kResource) { caption = "Toolbox"; }

void OToolboxFrame::BuildPanes() {
    flags |= FF_NO_CAPTION_BUTTONS | FF_TOPMOST;
    CreateWindowObject();
    if (!window) return;
    CreatePaneManager();
    pane_parent->AddFlags(WI_DOCK_LEFT);

    WinItem::SetNextItemId(kButtonPanel);
    buttons = new ORowColumn(pane_parent, RC_SAME_SIZE);
    buttons->AssignItemId();
    buttons->SetResourceClass(pane_parent, RC_BUTTONPANEL);
    panel = new OToolboxPanel;
    // The buttons of scripts take no item ids.
    WinItem::SetNextItemId(-1);
    panel->Attach(*buttons, SLOT_TOOLBOX_ITEMS);
    // An empty list still makes a grid of one line.
    panel->Rebalance();
    AddPendingUpdate(FU_RELAYOUT);
    RecalcLayout();
}

void toolbox_install() {
    frame_db().RegisterMaker(FT_TOOLBOX, DialogMaker{[]() -> OFrame* { return new OToolboxFrame; }, {}});
}
