#pragma once
// Menus built from script button lists: a frame's menu bar, and the
// pull-right popup of each submenu item inside it.  A menu panel keeps one
// entry for every button of its list, in list order, with what it put in
// the menu for it (an item, a separator, a popup, or nothing), its command
// id and the pull-right panel it owns; so an entry that shows nothing (a
// Window menu before it exists, a refused submenu) never shifts the items
// after it.
//
// Choosing an item sends its command id to the frame window; a key named
// in the item's accelerator runs the same id through the frame's key table.

#include <memory>
#include <vector>

#include "platform/qt/native.h"
#include "wingui/items/btnpanel.h"

class OPullrightMenuPanel;

class OMenuPanel : public OAbstractButtonPanel {
public:
    OMenuPanel() = default;
    // Clears the panel (freeing its command ids and pull-right panels) and
    // destroys its menu.
    ~OMenuPanel() override;

    void AddButton(ButtonItem& button, ButtonList& list) override;
    // Removes the button's item, frees its command id and takes its
    // accelerator out of the frame's key table at once.
    void RemoveButton(ButtonItem& button) override;
    void UpdateButton(ButtonItem& button) override;
    // The item is made again in its place.
    void ButtonChanged(ButtonItem& button, const ButtonItem& old) override;
    void Clear() override;

    struct Entry {
        ButtonItem* button = nullptr;
        bool shown = false;      // it holds an item of the menu
        int command_id = 0;      // 0 none, -1 the table was full
        std::unique_ptr<OPullrightMenuPanel> submenu;
    };
    [[nodiscard]] const std::vector<Entry>& Entries() const { return entries_; }
    // Enables or greys the item of `command_id` in `popup`, this menu or one
    // of its pull-right menus; false when none of them is `popup`.
    bool EnableCommand(NativeMenu popup, int command_id, bool on);

    NativeMenu menu = 0;
    // The panel whose submenu item made this one (pull-right panels).
    OMenuPanel* parent_menu = nullptr;

private:
    [[nodiscard]] Entry* Find(const ButtonItem& button, int* menu_pos = nullptr);
    // Whether `list` is shown by this panel or one of the menus it hangs in.
    [[nodiscard]] bool OpensItself(const ButtonList& list) const;

    std::vector<Entry> entries_;
};

// A frame's menu bar.
class OMenuBarPanel : public OMenuPanel {
public:
    ~OMenuBarPanel() override;
    // Joins the frame, makes an empty bar, builds the list the slot names
    // and sets the bar on the frame's window.
    void BuildMenuBar(ItemFrame& owner, int slot);
    // The frame has a new window (it became a child window or a top-level
    // one): the bar goes to it.
    void MoveToWindow(NativeWnd w);

private:
    NativeWnd bar_wnd_ = 0;
};

// The popup of one submenu item; owned by the panel of that item.  It
// knows its frame but is none of the frame's panes.
class OPullrightMenuPanel : public OMenuPanel {
public:
    explicit OPullrightMenuPanel(OMenuPanel& parent);
    // Makes an empty popup and builds `list` in it.
    void Attach(ItemFrame* owner, ButtonList& list);
};

// The shared Window popup (the child-window commands and one entry per
// frame), which the frames make; 0 while there is none.
[[nodiscard]] NativeMenu WindowMenuPopup();
