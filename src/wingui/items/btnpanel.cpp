#include "wingui/items/btnpanel.h"

#include <algorithm>

#include "wingui/items/btnitem.h"
#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"

// --- button panels ----------------------------------------------------------

OButtonPanel::~OButtonPanel() { OButtonPanel::Clear(); }

void OButtonPanel::Clear() {
    while (!entries.empty()) RemoveButton(*entries.back().button);
    Unregister();
}

void OButtonPanel::Attach(OManager& holder, int slot) {
    holder.AddFlags(WI_TAB_GROUP);
    container = &holder;
    AttachToFrame(holder);
    if (slot < 0 || static_cast<size_t>(slot) >= button_slot_count) return;
    if (ButtonList* list = get_button_list(button_state().slots[static_cast<size_t>(slot)])) Build(*list, slot);
}

OButtonPanel::Entry* OButtonPanel::Find(const ButtonItem& button) {
    for (Entry& e : entries)
        if (e.button == &button) return &e;
    return nullptr;
}

void OButtonPanel::AddButton(ButtonItem& button, ButtonList& list) {
    if (!container || Find(button)) return;
    // The entries stand in list order; the buttons after this one were
    // renumbered already.
    const auto at = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.button->position > button.position; });
    int index = 0;
    for (auto e = entries.begin(); e != at; ++e)
        if (e->widget) ++index;
    Entry entry;
    entry.button = &button;
    entry.item = MakeButtonItem(button);
    // Widgets of script buttons take no automatic item ids.
    WinItem::SetNextItemId(-1);
    OButtonItem& item = *entry.item;
    item.command_id = item.AllocateCommandId(button);
    const std::string label = item.GetLabel(button);
    entry.widget = item.CreateWidget(button, *container, item.command_id);
    if (entry.widget) {
        container->InsertChild(entry.widget, index);
        item.Relabel(button, *entry.widget, label);
        // Right-justified buttons gather at the end of the row: the first
        // of a run takes the end of its cell, the others follow it.
        if (button.flags & BTN_HELP_MENU) {
            const size_t pos = static_cast<size_t>(button.position);
            const bool starts_run = pos <= 1 || pos - 2 >= list.items.size() ||
                                    !(list.items[pos - 2]->flags & BTN_HELP_MENU);
            if (starts_run) entry.widget->SetWidthAttach(ATTACH_END);
        }
        PlaceWidget(*entry.widget);
    }
    Entry& placed = *entries.insert(at, std::move(entry));
    if (placed.widget) {
        PanelFrameScope current(frame);
        placed.item->Update(button, *placed.widget);
    }
}

void OButtonPanel::UpdateButton(ButtonItem& button) {
    Entry* e = Find(button);
    if (!e || !e->widget) return;
    PanelFrameScope current(frame);
    e->item->Update(button, *e->widget);
}

void OButtonPanel::RemoveButton(ButtonItem& button) {
    auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.button == &button; });
    if (at == entries.end()) return;
    Entry gone = std::move(*at);
    entries.erase(at);
    // The item frees its command id; the widget leaves the container.
    gone.item.reset();
    delete gone.widget;
}

void OButtonPanel::ButtonChanged(ButtonItem& button, const ButtonItem& old) {
    (void)old;
    ButtonList* list = ShownList();
    if (!list || !Find(button)) return;
    RemoveButton(button);
    AddButton(button, *list);
}

void OToolButtonPanel::PlaceWidget(WinItem& widget) { widget.SetHeightAttach(ATTACH_CENTER); }
