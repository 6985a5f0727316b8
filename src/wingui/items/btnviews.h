#pragma once
// What shows a script button list: every button panel, menu bar, pull-right
// menu and toolbar pane that shows a list is registered in the list's view
// record, and the engine's button hooks (add, remove, update, rebind) fan
// out to them.  The record hangs on the list (ButtonList::views) and lives
// as long as the list.

#include <vector>

struct ButtonItem;
struct ButtonList;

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

struct ButtonListViews {
    std::vector<OAbstractButtonPanel*> panels;   // panels, menu bars, pull-right menus
    std::vector<ButtonListView*> toolbars;       // toolbar panes
};

// The view record of a list, made when missing.
ButtonListViews& GetListViews(ButtonList& list);
