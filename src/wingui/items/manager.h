#pragma once
// Managers: items that hold other items.  A manager owns its children,
// lays them out when asked, passes their commands on to its command window
// and moves the keyboard focus among them.  The root of every frame is an
// OFrameManager; OActionArea is a grid of command buttons, OGroupBox a
// titled frame around one child.  Row/column layout is wingui/items/rowcol.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wingui/items/gdicache.h"
#include "wingui/items/winitem.h"

// What a child control is painted with (the answer of a colour query):
// colour cache indexes, -1 where the control keeps its own.
struct CtlColors {
    int text = -1;         // text colour
    int background = -1;   // text background colour
    int brush = -1;        // what the control's background is filled with
};

// A band of a child's background colour that its manager paints around it.
struct SurroundBand {
    NativeRect rect;   // in the manager's client area
    int color = 0;     // colour cache index
};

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
    // Adds `count` push buttons, each labelled by its item id.
    void AddBlankButtons(int count);
    // Disables every item below whose resources say greyed.
    void ApplyGreyed();
    // Deletes the children (and so their windows), last first.
    void DestroyChildren();

    void GetPreferredSize(SizeRequest& req) override;
    void SetGeometry(const NativeRect& cell) override;
    void Enable(bool on) override;
    [[nodiscard]] bool IsContainer() const override { return true; }

    // Events of the manager's window: a child's command goes on to the
    // command window; keys move the focus (Tab, arrows) or press buttons.
    bool on_command(int id, int code, NativeWnd from) override;
    bool on_key(const NativeKey& key, NativeWnd target) override;

    // The colours of the child whose window is `child_wnd` (`edit`: it asks
    // as an edit control); nothing when the child is not ours or its record
    // sets no colour, and the control keeps its own.
    [[nodiscard]] std::optional<CtlColors> ColorsFor(NativeWnd child_wnd, bool edit) const;
    // The colour index the manager's own background is filled with.
    [[nodiscard]] int BackgroundColor() const;
    // The bands painted around the children with WI_SURROUND.
    [[nodiscard]] std::vector<SurroundBand> SurroundBands() const;

    // The item itself or its nearest ancestor with WI_TAB_GROUP; the item
    // when there is none.
    static WinItem* FindTabGroup(WinItem* item);
    // Moves the focus from `start` (null: from the first or last child) by
    // `step` in `manager`; true when an item took the focus.
    static bool MoveFocus(WinItem* start, int step, bool tab_mode, OManager* manager);

    void on_destroy() override { wnd = 0; }

    std::vector<WinItem*> children;   // owned
    bool layout_pending = false;
    SizeRequest last_request;

protected:
    // Creates the manager's window (an item window) inside `parent_wnd`.
    void CreateManagerWindow(NativeWnd parent_wnd);
};

// The root of a frame: child 0 is the main pane; among the others the first
// of resource class StatusBar is the status bar, laid along the bottom, and
// the first of another class the side pane, beside the main pane (at the
// left with WI_DOCK_LEFT, else at the right).
class OFrameManager : public OManager {
public:
    // Makes the root of `owner`: its window inside the frame's window, the
    // frame's resource id as its item id, `command_receiver` (the frame's
    // window object) as the receiver of every command of the frame's items.
    // The frame makes it its root pane.
    OFrameManager(ItemFrame* owner, std::uint32_t item_flags, int resource_id, NativeEvents* command_receiver);

    void Layout() override;
    NativeSize ComputePreferredSize(const SizeRequest& req) override;

    [[nodiscard]] WinItem* MainPane() const { return children.empty() ? nullptr : children.front(); }
    [[nodiscard]] WinItem* StatusBar() const;
    [[nodiscard]] WinItem* SidePane() const;
};

// A grid of command buttons of equal cells: one or two buttons sit at the
// edges, more are centred in rows.
inline constexpr std::uint32_t AA_ONE_PER_ROW = 0x100;

class OActionArea : public OManager {
public:
    // Takes the next item id, resolves class ActionArea, joins `parent`
    // filling its width, and adds `buttons` blank buttons.
    OActionArea(OManager* parent, int buttons, std::uint32_t add_flags);

    struct Cells {
        int width = 0, height = 0;
        int columns = 1, rows = 0;
    };
    [[nodiscard]] Cells ComputeCells(NativeSize offered, std::uint32_t req_flags);
    void Layout() override;
    NativeSize ComputePreferredSize(const SizeRequest& req) override;

    std::uint32_t area_flags = 0;
};

// A titled etched frame around one child (its child 0).
class OGroupBox : public OManager {
public:
    // Takes the next item id, resolves class Frame, takes its title from
    // the item's text and joins `parent`.
    OGroupBox(OManager* parent, std::uint32_t add_flags);

    // The height of the title (3 without one): the child's top inset.
    [[nodiscard]] int TitleHeight() const;
    void Layout() override;
    NativeSize ComputePreferredSize(const SizeRequest& req) override;

    std::string title;
};
