#pragma once
// The paned window: every frame's content area.  It stacks its panes from
// top to bottom, each over the full width, puts a separator below a pane
// that asks for one, gives the free height to one stretch pane, and lets
// the user drag a separator to move height between the resizable panes
// around it; the heights so chosen are kept for later layouts.
//
// Separators are items of their own, children of the paned window's window
// but not in its child array: a plain etched line (OSeparator), a line with
// a grip to drag (OSashSeparator with its OSashGrip) where the resources
// set use_sashes, else a bar to drag (OSashBar).

#include <cstdint>
#include <memory>

#include "wingui/items/manager.h"
#include "wingui/items/rowcol.h"

// Add flags of a pane (the high word of AddChild's flags).
inline constexpr std::uint32_t PANE_ASK_WIDTH_STRETCHED = 0x2u << 16;   // asked with REQ_WIDTH_STRETCHED
inline constexpr std::uint32_t PANE_ASK_HEIGHT_STRETCHED = 0x4u << 16;  // asked with REQ_HEIGHT_STRETCHED
inline constexpr std::uint32_t PANE_SASH_DRAGGABLE = 0x100u << 16;  // kept by the paned window
inline constexpr std::uint32_t PANE_SEPARATOR = 0x200u << 16;       // a separator follows the pane
inline constexpr std::uint32_t PANE_STRETCH = 0x400u << 16;         // resizable; takes the free height
inline constexpr std::uint32_t PANE_FOLLOW_WIDTH = 0x800u << 16;    // asked with the others' width, after them
inline constexpr std::uint32_t PANE_STRETCH_LAST = 0x1000u << 16;   // resizable; free height when no PANE_STRETCH
inline constexpr std::uint32_t PANE_KEEP_WIDTH = 0x2000u << 16;     // placed with its preferred width

class OSeparator;
class OPanedWindow;

// The record of one pane, owned by the pane.
struct PaneConstraints : ItemConstraints {
    std::uint32_t flags = 0;   // the add flags
    int kept_height = 0;       // the height of the last layout (or of a drag)
    bool has_kept = false;     // kept_height holds one: a pane dragged to 0 stays at 0
    int min_height = 0;
    std::unique_ptr<OSeparator> separator;   // below the pane; none until needed

    PaneConstraints();
    ~PaneConstraints() override;
};

// An etched line across the middle of its window.
class OSeparator : public WinItem, public NativeEvents {
public:
    OSeparator(OPanedWindow* paned_window, int pane_index);
    ~OSeparator() override;

    // Makes the window, a child of `parent_wnd`, at `r`.
    virtual void Create(const NativeRect& r, NativeWnd parent_wnd);

    NativeSize ComputePreferredSize(const SizeRequest& req) override { return {req.width, req.height}; }
    // Moves the window to the rectangle as given (no margin).
    void SetGeometry(const NativeRect& r) override;
    void on_paint(NativePainter& p) override;
    void on_destroy() override { wnd = 0; }

    OPanedWindow* paned = nullptr;
    int pane_index = 0;
};

// A separator the user drags: the mouse is captured while the button is
// down, the feedback shows where it would go, and the release moves the
// height.
class OSash : public OSeparator {
public:
    using OSeparator::OSeparator;

    bool on_mouse(const NativeMouse& m) override;
    // Where the feedback of a drag by `delta` lies, in the paned window's
    // client coordinates: a line at the separator's middle.
    [[nodiscard]] virtual NativeRect FeedbackRect(int delta) const;
    // The rectangle of the separator that is dragged, in the paned
    // window's client coordinates.
    [[nodiscard]] virtual NativeRect SeparatorRect() const;

    bool dragging = false;
    NativePoint start;
    NativePoint current;
};

// The 10 x 10 grip of a sash separator.
class OSashGrip : public OSash {
public:
    using OSash::OSash;
    void Create(const NativeRect& r, NativeWnd parent_wnd) override;
    void on_paint(NativePainter& p) override;
    [[nodiscard]] NativeRect SeparatorRect() const override;
};

// A separator line with a grip near its right end.
class OSashSeparator : public OSeparator {
public:
    using OSeparator::OSeparator;
    ~OSashSeparator() override;
    void Create(const NativeRect& r, NativeWnd parent_wnd) override;
    void on_size(int width, int height, int state) override;
    // Moves the line and its grip with it.
    void SetGeometry(const NativeRect& r) override;

    std::unique_ptr<OSashGrip> grip;
};

// A bar of two lines, dragged as a whole.
class OSashBar : public OSash {
public:
    using OSash::OSash;
    void Create(const NativeRect& r, NativeWnd parent_wnd) override;
    void on_paint(NativePainter& p) override;
    // The bar itself, inset by one pixel at top and bottom.
    [[nodiscard]] NativeRect FeedbackRect(int delta) const override;
};

class OPanedWindow : public OManager {
public:
    // Creates its window inside the parent's and joins the parent with
    // `add_flags`; it takes the parent's item id (so the frame's record
    // decides use_sashes) and carries WI_NO_SASHES unless its resources
    // set use_sashes.
    OPanedWindow(OManager* parent_manager, std::uint32_t add_flags);
    ~OPanedWindow() override;

    // OManager::AddChild, then a fresh PaneConstraints with the flags.
    void AddChild(WinItem* child, std::uint32_t add_flags) override;
    void Layout() override;
    NativeSize ComputePreferredSize(const SizeRequest& req) override;

    // The record of child `i` (made when the child came another way).
    [[nodiscard]] PaneConstraints& Pane(int i) const;
    [[nodiscard]] int SeparatorThickness(int i) const;
    void UpdateSashKind(int i);
    // The nearest managed resizable pane at or above `i` and the nearest
    // below it; -1 where there is none.
    void FindResizableNeighbours(int i, int& above, int& below) const;
    [[nodiscard]] int ClampSashDelta(int i, int delta) const;
    void AdjustPanes(int i, int delta);

private:
    void TakeDeficit(int stretch, int free, std::vector<NativeSize>& sizes) const;
    void PlaceSeparator(int i, const NativeRect& r);
    [[nodiscard]] bool IsResizable(int i) const;
};
