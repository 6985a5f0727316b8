#pragma once
// Managers: items that hold other items.  A manager owns its children,
// lays them out when asked, passes their commands on to its command window
// and moves the keyboard focus among them.  The root of every frame is an
// OFrameManager; OActionArea is a grid of command buttons, OGroupBox a
// titled frame around one child.  Row/column layout is wingui/items/rowcol.h.

#include <cstdint>
#include <vector>

#include "wingui/items/winitem.h"

class OManager : public WinItem, public NativeEvents {
public:
    OManager();
    // Destroys the children's windows and deletes the children, last first.
    ~OManager() override;

    // Assigns each child its cell; the base only clears the pending flag.
    virtual void Layout();
    // Appends the child: its parent, command window and frame become this
    // manager's, its id this manager's when it has none; the layout is
    // invalidated.  The high word of `add_flags` carries attachment
    // requests that some managers read.
    virtual void AddChild(WinItem* child, std::uint32_t add_flags);
    void RemoveChild(WinItem* child);
    void InsertChild(WinItem* child, int index);
    void RemoveAllChildren();

    [[nodiscard]] WinItem* GetChild(int i) const { return children[static_cast<size_t>(i)]; }
    [[nodiscard]] int GetChildCount() const { return static_cast<int>(children.size()); }
    [[nodiscard]] int IndexOfChild(const WinItem* item) const;
    [[nodiscard]] int IndexOfWindow(NativeWnd w) const;
    [[nodiscard]] int IndexOfFocus() const;
    [[nodiscard]] int CountManaged() const;
    [[nodiscard]] WinItem* GetManaged(int n) const;
    // Depth first in array order; a match before its own children; null.
    [[nodiscard]] WinItem* FindChildById(int item_id) const;
    // Marks the frame for relayout, and this manager and its ancestors
    // pending with their caches emptied (see the unit).
    void InvalidateLayout();
    void ApplyGreyed();

    void GetPreferredSize(SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;
    void Show(int show_command) override;
    void Enable(bool on) override;
    [[nodiscard]] bool IsContainer() const override { return true; }

    // Events of the manager's window: a child's command goes on to the
    // command window; keys move the focus (Tab, arrows) or press buttons.
    bool on_command(int id, int code, NativeWnd from) override;
    bool on_key(const NativeKey& key, NativeWnd target) override;

    // Moves the focus from `start` (null: from the first or last child) by
    // `step` in `manager`; true when an item took the focus.
    static bool MoveFocus(WinItem* start, int step, bool tab_mode, OManager* manager);

    std::vector<WinItem*> children;   // owned
    bool layout_pending = false;
    SizeRequest last_request;
};
