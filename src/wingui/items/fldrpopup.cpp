// The folder-popup button item: a folder selector in a button panel.

#include "uidefs/buttons.h"
#include "wingui/items/btnitem.h"
#include "wingui/items/fldrsel.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"
#include "wingui/items/static.h"

OFolderPopupItem::~OFolderPopupItem() { delete selector; }

WinItem* OFolderPopupItem::CreateWidget(const ButtonItem& button, OManager& container, int id) {
    (void)button, (void)id;
    // A repeated call replaces the earlier selector, so a widget returned before must not be used
    // afterwards.
    delete selector;
    selector = new OFolderSelector(&container);
    // The selector keeps the address of this member, so the item must not move while that slot is
    // in use.
    selector->owner_slot = &selector;
    return selector->row_column;
}

void OFolderPopupItem::Update(ButtonItem& button, WinItem& widget) { CommonUpdate(button, widget); }

int OFolderPopupItem::AllocateCommandId(const ButtonItem& button) {
    // The combo box's own id carries its commands.
    (void)button;
    return 0;
}

std::string OFolderPopupItem::GetLabel(const ButtonItem& button) const {
    return button.label ? *button.label : std::string();
}

void OFolderPopupItem::Relabel(const ButtonItem& button, WinItem& widget, std::string_view label) {
    (void)button, (void)widget;
    if (!selector || !selector->label) return;
    // A non-empty label makes the text visible again; an empty one clears it without hiding it.
    // Before CreateWidget there is no selector and nothing happens.
    if (!label.empty()) selector->label->SetShown(true);
    selector->label->SetText(label);
}

NativeWnd OFolderPopupItem::GetWindow(const WinItem& widget) const {
    (void)widget;
    return 0;
}
