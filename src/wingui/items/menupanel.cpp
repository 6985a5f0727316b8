/*
 * Mirrors button lists as native menus, one panel for the menu bar and one for each submenu under
 * it. A panel's entries stay sorted by button position, and a native item is addressed by counting
 * the shown entries before it, so entries and menu have to change in step. Adding a submenu button
 * builds a child panel, which fills its own menu the same way and is owned by the entry. Removing
 * a button undoes all of this, and a changed button is simply removed and added again.
 */
#include "wingui/items/menupanel.h"

#include <algorithm>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "shell/dyncond.h"
#include "wingui/items/btnitem.h"
#include "wingui/items/cmdids.h"
#include "wingui/items/item_state.h"

namespace {

constexpr uint16_t BTN_TYPE_WINDOWS_MENU = 6;
constexpr std::uint32_t FU_MENU_BAR = 0x200;   // the frame redraws its menu bar

// A condition's value; one that cannot be evaluated counts as true, as
// every condition's does, and is reported once.
bool holds(const std::unique_ptr<DyncondWatch>& cond) { return EvalButtonCondition(*cond) != 0; }

// The text a menu shows for the button: its own "&" doubled, the mnemonic
// marked.
std::string menu_text(const ButtonItem& button) {
    return LabelWithMnemonic(button.label ? *button.label : button.name, button.mnemonic);
}

// The frame's cut, copy and paste items (which the frame greys while the
// clipboard has nothing to paste).
int edit_slot(std::string_view name) {
    if (name == "em_cut") return 0;
    if (name == "em_copy") return 1;
    if (name == "em_paste") return 2;
    return -1;
}

}  // namespace

NativeMenu WindowMenuPopup() { return item_state().window_popup; }

// --- every menu ---------------------------------------------------------------

OMenuPanel::~OMenuPanel() {
    // Emptied while the menu still exists, because destroying a Windows menu also destroys the
    // popups still attached to it, and those belong to the child panels or are shared.
    OMenuPanel::Clear();
    if (menu != 0) native().menu_destroy(menu);
    menu = 0;
}

// `menu_pos` is written only on success. Entries that are not shown have no native item and are
// not counted: with shown, hidden, shown, the third is at menu position 1.
OMenuPanel::Entry* OMenuPanel::Find(const ButtonItem& button, int* menu_pos) {
    int pos = 0;
    for (Entry& e : entries_) {
        if (e.button == &button) {
            if (menu_pos) *menu_pos = pos;
            return &e;
        }
        if (e.shown) ++pos;
    }
    return nullptr;
}

// Follows parent_menu up to the bar. A list that is already open on the way would otherwise build
// panels without end, as when list A opens B and B opens A.
bool OMenuPanel::OpensItself(const ButtonList& list) const {
    for (const OMenuPanel* p = this; p; p = p->parent_menu)
        if (p->IsBuilt() && ci_equal(p->list_name, list.name)) return true;
    return false;
}

// Does nothing for a button already present, so a repeated call cannot insert a second item.
void OMenuPanel::AddButton(ButtonItem& button, ButtonList& list) {
    (void)list;
    if (menu == 0 || Find(button)) return;
    // Stops at the first greater position, so buttons with equal positions keep the order in which
    // they were added.
    const auto at = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.button->position > button.position; });
    int pos = 0;
    for (auto e = entries_.begin(); e != at; ++e)
        if (e->shown) ++pos;
    // The reference stays good to the end of the method, since building a submenu changes only the
    // child panel's entries.
    Entry& entry = *entries_.insert(at, Entry{&button, false, 0, nullptr});
    NativeSystem& ns = native();
    if (button.type == BTN_TYPE_SEPARATOR) {
        ns.menu_insert(menu, pos, MF_SEPARATOR, 0, {});
        entry.shown = true;
        return;
    }
    std::string text = menu_text(button);
    unsigned flags = 0;
    if (button.sensitivity && !holds(button.sensitivity)) flags |= MF_GRAYED;
    entry.command_id = command_ids().Allocate(RunButtonCommand, &button);
    if (entry.command_id < 0) ReportCommandIdsFull();
    // Without an id from the allocator there is nothing for an accelerator or the edit items to
    // refer to.
    if (entry.command_id > 0 && frame) {
        if (const int which = edit_slot(button.name); which >= 0) frame->RecordEditId(which, entry.command_id);
        if (button.accelerator) (void)frame->AddAccelerator(*button.accelerator, entry.command_id);
    }
    // Added after the mnemonic is marked, so the key's name is not altered by it; Windows sets the
    // text after a tab in a column of its own.
    if (button.accelerator) text += "\t" + *button.accelerator;
    if (button.flags & BTN_HELP_MENU) flags |= MF_RIGHT;
    switch (button.type) {
    case BTN_TYPE_WINDOWS_MENU:
        // Without the popup the entry stays in the list but not shown, so it takes up no menu
        // position.
        if (const NativeMenu popup = WindowMenuPopup()) {
            ns.menu_insert(menu, pos, flags | MF_POPUP, 0, text, popup);
            entry.shown = true;
        }
        break;
    case BTN_TYPE_SUBMENU: {
        ButtonList* sub = button.submenu ? get_button_list(*button.submenu) : nullptr;
        if (sub && OpensItself(*sub)) {
            error_message(MSG_WARNING, CATMSG(40231), button.name.c_str(), sub->name.c_str());
            sub = nullptr;
        }
        if (!sub) {
            // Shown, but with nothing to open.
            ns.menu_insert(menu, pos, flags | MF_GRAYED, entry.command_id, text);
            entry.shown = true;
            break;
        }
        entry.submenu = std::make_unique<OPullrightMenuPanel>(*this);
        // The child's menu is created and filled here, before the line below needs its handle.
        entry.submenu->Attach(frame, *sub);
        ns.menu_insert(menu, pos, flags | MF_POPUP, 0, text, entry.submenu->menu);
        entry.shown = true;
        break;
    }
    default:
        if (button.value && holds(button.value)) flags |= MF_CHECKED;
        ns.menu_insert(menu, pos, flags, entry.command_id, text);
        entry.shown = true;
        break;
    }
    if (frame) frame->AddPendingUpdate(FU_MENU_BAR);
}

// Changes only the greyed and checked states, in place; text, position or type need ButtonChanged.
// Submenu items carry no check mark.
void OMenuPanel::UpdateButton(ButtonItem& button) {
    int pos = 0;
    Entry* e = Find(button, &pos);
    if (!e || !e->shown || menu == 0) return;
    if (!button.sensitivity && !button.value) return;
    PanelFrameScope current(frame);
    if (button.sensitivity) native().menu_enable(menu, pos, holds(button.sensitivity));
    if (button.value && button.type != BTN_TYPE_SUBMENU && button.type != BTN_TYPE_WINDOWS_MENU)
        native().menu_check(menu, pos, holds(button.value));
    if (frame) frame->AddPendingUpdate(FU_MENU_BAR);
}

// The native item goes first, while the entry still counts towards the position. The command id is
// freed only after its accelerator is gone, so a later button given the same id does not inherit
// it.
void OMenuPanel::RemoveButton(ButtonItem& button) {
    int pos = 0;
    Entry* e = Find(button, &pos);
    if (!e) return;
    if (e->shown && menu != 0) native().menu_remove(menu, pos);
    if (e->command_id > 0) {
        if (frame) frame->RemoveAccelerator(e->command_id);
        (void)command_ids().Free(e->command_id);
    }
    // The popup left the menu above; now its panel goes, and its own
    // submenus with it.
    std::unique_ptr<OPullrightMenuPanel> sub = std::move(e->submenu);
    std::erase_if(entries_, [&](const Entry& x) { return x.button == &button; });
    // With no frame here the child must not use its own pointer either; clearing it makes the
    // child's removal pass the same on to deeper submenus.
    if (sub && !frame) sub->frame = nullptr;
    sub.reset();
    if (frame) frame->AddPendingUpdate(FU_MENU_BAR);
}

// True means the popup was found in this panel or below, not that it holds the command.
bool OMenuPanel::EnableCommand(NativeMenu popup, int command_id, bool on) {
    if (popup == 0) return false;
    if (popup == menu) {
        int pos = 0;
        for (const Entry& e : entries_) {
            if (e.shown && e.command_id == command_id && !e.submenu) native().menu_enable(menu, pos, on);
            if (e.shown) ++pos;
        }
        return true;
    }
    for (const Entry& e : entries_)
        if (e.submenu && e.submenu->EnableCommand(popup, command_id, on)) return true;
    return false;
}

// Removing and adding again covers any change, a new position or type included; the button gets a
// freshly allocated command id.
void OMenuPanel::ButtonChanged(ButtonItem& button, const ButtonItem& old) {
    (void)old;
    ButtonList* list = ShownList();
    if (!list || !Find(button)) return;
    RemoveButton(button);
    AddButton(button, *list);
}

// Goes from last to first, and each call erases the entry it was given, so the loop ends. The
// buttons are still read here and must outlive their entries.
void OMenuPanel::Clear() {
    while (!entries_.empty()) RemoveButton(*entries_.back().button);
    Unregister();
}

// --- the menu bar -------------------------------------------------------------

OMenuBarPanel::~OMenuBarPanel() {
    // The window lets go of the bar before the bar goes.
    if (bar_wnd_ != 0 && native().exists(bar_wnd_)) native().set_menu(bar_wnd_, 0);
}

// A slot out of range or without a list still gives the window a bar, an empty one. The menu is
// filled before it is attached.
void OMenuBarPanel::BuildMenuBar(ItemFrame& owner, int slot) {
    AttachTo(owner);
    if (menu == 0) menu = native().menu_create(true);
    if (slot >= 0 && static_cast<size_t>(slot) < button_slot_count)
        if (ButtonList* list = get_button_list(button_state().slots[static_cast<size_t>(slot)])) Build(*list, slot);
    bar_wnd_ = owner.FrameWnd();
    if (bar_wnd_ != 0) native().set_menu(bar_wnd_, menu);
}

// The old window lets go first, so the menu is never on two windows at once. A window of 0 only
// detaches it.
void OMenuBarPanel::MoveToWindow(NativeWnd w) {
    if (bar_wnd_ != 0 && bar_wnd_ != w && native().exists(bar_wnd_)) native().set_menu(bar_wnd_, 0);
    bar_wnd_ = w;
    if (bar_wnd_ != 0 && menu != 0) native().set_menu(bar_wnd_, menu);
}

// --- pull-right menus ---------------------------------------------------------

OPullrightMenuPanel::OPullrightMenuPanel(OMenuPanel& parent) { parent_menu = &parent; }

void OPullrightMenuPanel::Attach(ItemFrame* owner, ButtonList& list) {
    frame = owner;
    if (menu == 0) menu = native().menu_create(false);
    Build(list, -1);
}
