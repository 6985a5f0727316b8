#pragma once
// What shows a script button list: every button panel, menu bar, pull-right
// menu and toolbar pane that shows a list is registered in the list's view
// record, and the engine's button hooks (add, remove, update, rebind) fan
// out to them.  The record hangs on the list (ButtonList::views), which
// owns it: it goes with the list.

#include <vector>

#include "uidefs/buttons.h"

// One thing that shows a list (a panel or a toolbar pane).
class ButtonListView {
public:
    virtual void AddButton(ButtonItem& button, ButtonList& list) = 0;
    virtual void RemoveButton(ButtonItem& button) = 0;
    // A condition of the button changed (a variable it names).
    virtual void UpdateButton(ButtonItem& button) = 0;
    // The button was redefined; `old` holds its flags, mnemonic,
    // accelerator, submenu and type from before.
    virtual void ButtonChanged(ButtonItem& button, const ButtonItem& old) = 0;

protected:
    ~ButtonListView() = default;
};

class OAbstractButtonPanel;

struct ButtonListViews final : ButtonListViewsBase {
    std::vector<OAbstractButtonPanel*> panels;   // panels, menu bars, pull-right menus
    std::vector<ButtonListView*> toolbars;       // toolbar panes
};

// The view record of a list, made when missing.
ButtonListViews& GetListViews(ButtonList& list);
// The record of a list when it has one; null.
ButtonListViews* FindListViews(ButtonList& list);

// The engine's hooks as the windows serve them.
void gui_add_button(ButtonItem& button, ButtonList& list);
void gui_remove_button(ButtonItem& button);
void gui_update_button(ButtonItem& button, const ButtonItem* old);
void gui_set_context_panel(int slot, const std::string& name);

// Installs the four hooks into the engine's ButtonHooks; the window
// application calls it at start-up, before the start-up files run.
void InstallButtonHooks();
