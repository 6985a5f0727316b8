/*
 * Stacks child panes from top to bottom, puts separators between them, and lets the user drag
 * height from one resizable pane to another. Layout measures the managed panes, gives spare or
 * lacking height to one stretch pane, then places panes and separators and records the resulting
 * heights in each pane's PaneConstraints. Those heights are the shared state: a sash reads them
 * through ClampSashDelta during a drag, AdjustPanes changes them on release, and the Layout it
 * runs starts from them. A pane's constraints own the separator below it, which a layout may
 * destroy and build again.
 */
#include "wingui/items/paned.h"

#include <algorithm>

#include "wingui/items/itemdraw.h"
#include "wingui/items/resdata.h"

namespace {

// Either flag makes a pane resizable: its height carries over from one layout to the next, and
// sashes and TakeDeficit may change it.
constexpr std::uint32_t kResizable = PANE_STRETCH | PANE_STRETCH_LAST;

NativeCreate item_params() {
    NativeCreate params;
    params.kind = NativeKind::item;
    return params;
}

}  // namespace

PaneConstraints::PaneConstraints() = default;
PaneConstraints::~PaneConstraints() = default;

// --- separators ---------------------------------------------------------------

OSeparator::OSeparator(OPanedWindow* paned_window, int index) : paned(paned_window), pane_index(index) {
    flags = WI_VISIBLE | WI_NO_TABSTOP;
    padding = {0, 0};
    margin = {0, 0};
    // Its colours are the paned window's; it is no child of its array.
    parent = paned_window;
    frame = paned_window ? paned_window->GetFrame() : nullptr;
}

OSeparator::~OSeparator() {
    // The paned window may be gone first (the pane outlived it), and it
    // never listed the separator.
    parent = nullptr;
}

// Makes the window and places it; showing it is left to the caller, as PlaceSeparator does.
void OSeparator::Create(const NativeRect& r, NativeWnd parent_wnd) {
    MakeWindow(parent_wnd, item_params(), this);
    native().set_geometry(wnd, r);
}

void OSeparator::SetGeometry(const NativeRect& r) {
    if (wnd != 0) native().set_geometry(wnd, r);
}

void OSeparator::on_paint(NativePainter& p) {
    const ItemPaintColors c = PaintColorsOf(*paned);
    const NativeSize s = native().client_size(wnd);
    if (c.has_background) p.fill_rect({0, 0, s.cx, s.cy}, c.background);
    // Two adjacent lines at mid height, the shadow above the highlight, look like a groove: at
    // height 6 they lie at y 2 and 3.
    p.line(0, s.cy / 2 - 1, s.cx, s.cy / 2 - 1, c.bottom_shadow);
    p.line(0, s.cy / 2, s.cx, s.cy / 2, c.top_shadow);
}

NativeRect OSash::SeparatorRect() const { return native().geometry(wnd); }

// A line one pixel high across the whole paned window, at the separator's middle moved by `delta`:
// a separator from 100 to 114 with delta 10 gives 117 to 118.
NativeRect OSash::FeedbackRect(int delta) const {
    const NativeRect s = SeparatorRect();
    const int y = (s.top + s.bottom) / 2 + delta;
    return {0, y, native().client_size(paned->GetWnd()).cx, y + 1};
}

bool OSash::on_mouse(const NativeMouse& m) {
    NativeSystem& ns = native();
    switch (m.kind) {
    case NativeMouse::down:
        if (m.button != 1) return false;
        ns.capture_mouse(wnd);
        dragging = true;
        start = current = {m.x, m.y};
        ns.set_feedback(paned->GetWnd(), FeedbackRect(0));
        return true;
    case NativeMouse::move: {
        if (!dragging) return false;
        // This window stays where it is during the drag, so the difference from the press is the
        // distance moved. `current` takes the clamped distance: with start.y 5, a pointer at 45
        // and room for only 25, current.y becomes 30.
        const int d = paned->ClampSashDelta(pane_index, m.y - start.y);
        current = {m.x, start.y + d};
        ns.set_feedback(paned->GetWnd(), FeedbackRect(d));
        return true;
    }
    case NativeMouse::up: {
        if (!dragging || m.button != 1) return false;
        ns.release_mouse();
        dragging = false;
        ns.set_feedback(paned->GetWnd(), {});
        // The paned window lays itself out again, which may replace this
        // separator: nothing of it is used after the call.
        OPanedWindow* pw = paned;
        // The distance is that of the last move, already clamped, not that of the release
        // position. The copies are needed because AdjustPanes runs Layout, where UpdateSashKind
        // can reset the separator and with it the grip it owns.
        const int index = pane_index, d = current.y - start.y;
        pw->AdjustPanes(index, d);
        return true;
    }
    case NativeMouse::double_click: return false;
    }
    return false;
}

void OSashGrip::Create(const NativeRect& r, NativeWnd parent_wnd) {
    OSash::Create(r, parent_wnd);
    native().set_window_cursor(wnd, NativeCursor::split_v);
}

NativeRect OSashGrip::SeparatorRect() const {
    // The grip lies in its separator line's window: the line is what moves.
    return native().geometry(native().parent(wnd));
}

void OSashGrip::on_paint(NativePainter& p) {
    Draw3DFrame(p, {2, 2, 8, 8}, true, PaintColorsOf(*paned), 0xC0C0C0);
}

OSashSeparator::~OSashSeparator() = default;

void OSashSeparator::Create(const NativeRect& r, NativeWnd parent_wnd) {
    OSeparator::Create(r, parent_wnd);
    grip = std::make_unique<OSashGrip>(paned, pane_index);
    // The grip is placed in the separator's own window, which must therefore exist first. In a
    // separator of 400 by 14 it takes 380 to 390 across and 2 to 12 down.
    grip->Create({r.width() - 20, r.height() / 2 - 5, r.width() - 10, r.height() / 2 + 5}, wnd);
    native().show(grip->wnd, SHOW_SHOW);
}

void OSashSeparator::on_size(int width, int height, int state) {
    (void)state;
    // The base Create sets a geometry before the grip is made, so a size event may find no grip
    // yet.
    if (grip && grip->wnd != 0) native().set_geometry(grip->wnd, {width - 20, height / 2 - 5, width - 10, height / 2 + 5});
}

void OSashSeparator::SetGeometry(const NativeRect& r) {
    OSeparator::SetGeometry(r);
    // Called directly so that the grip is in its place on return, whether or not a size event
    // comes.
    on_size(r.width(), r.height(), SIZE_RESTORED);
}

void OSashBar::Create(const NativeRect& r, NativeWnd parent_wnd) {
    OSash::Create(r, parent_wnd);
    native().set_window_cursor(wnd, NativeCursor::split_v);
}

NativeRect OSashBar::FeedbackRect(int delta) const {
    const NativeRect s = SeparatorRect();
    // The bar itself less one pixel above and below, in line with the two lines on_paint draws: a
    // bar from 100 to 106 with delta 20 gives 121 to 125.
    return {s.left, s.top + 1 + delta, s.right, s.bottom - 1 + delta};
}

void OSashBar::on_paint(NativePainter& p) {
    const ItemPaintColors c = PaintColorsOf(*paned);
    const NativeSize s = native().client_size(wnd);
    if (c.has_background) p.fill_rect({0, 0, s.cx, s.cy}, c.background);
    p.line(0, 1, s.cx - 1, 1, c.foreground);
    p.line(0, s.cy - 2, s.cx - 1, s.cy - 2, c.foreground);
}

// --- the paned window -----------------------------------------------------------

OPanedWindow::OPanedWindow(OManager* parent_manager, std::uint32_t add_flags) {
    CreateManagerWindow(parent_manager ? parent_manager->GetWnd() : 0);
    if (parent_manager) parent_manager->AddChild(this, add_flags);
    const ItemResources* r = FindResources();
    // Having no resource record counts the same as a record without sashes, so plain bars are the
    // default.
    if (!(r && r->UsesSashes())) flags |= WI_NO_SASHES;
}

OPanedWindow::~OPanedWindow() {
    // The id is the parent's: so is the resolved record it names, which
    // the parent releases when it goes.
    id = -1;
}

void OPanedWindow::AddChild(WinItem* child, std::uint32_t add_flags) {
    OManager::AddChild(child, add_flags);
    // LeaveRing has to run while the old constraints are still there; the assignment below
    // destroys them. The new ones hold no kept height, so the first layout asks the child for its
    // size.
    if (child->constraints) ItemConstraints::LeaveRing(child);
    auto pc = std::make_unique<PaneConstraints>();
    pc->flags = add_flags;
    child->constraints = std::move(pc);
}

// Const for its callers, yet it may install constraints in the child. `i` must be a valid index,
// and the reference holds only until the child's constraints are replaced.
PaneConstraints& OPanedWindow::Pane(int i) const {
    WinItem* c = children[static_cast<size_t>(i)];
    auto* pc = dynamic_cast<PaneConstraints*>(c->constraints.get());
    if (!pc) {
        // Inserted without AddChild: a pane of no wishes.
        if (c->constraints) ItemConstraints::LeaveRing(c);
        c->constraints = std::make_unique<PaneConstraints>();
        pc = static_cast<PaneConstraints*>(c->constraints.get());
    }
    return *pc;
}

bool OPanedWindow::IsResizable(int i) const {
    return (children[static_cast<size_t>(i)]->flags & WI_MANAGED) && (Pane(i).flags & kResizable);
}

// The larger value leaves room for the grip, which is 10 high. The result follows
// PANE_SASH_DRAGGABLE, so Layout calls UpdateSashKind for a pane before it asks for the thickness.
int OPanedWindow::SeparatorThickness(int i) const {
    return (Pane(i).flags & PANE_SASH_DRAGGABLE) && !(flags & WI_NO_SASHES) ? 14 : 6;
}

// The search upwards starts at pane `i` itself, as its separator lies below it; -1 means none was
// found. With panes 0 and 2 resizable and pane 1 fixed, the separator of pane 1 gives above 0 and
// below 2, so dragging it shifts pane 1 without changing its height.
void OPanedWindow::FindResizableNeighbours(int i, int& above, int& below) const {
    above = below = -1;
    for (int j = std::min(i, GetChildCount() - 1); j >= 0; --j)
        if (IsResizable(j)) {
            above = j;
            break;
        }
    for (int j = i + 1; j < GetChildCount(); ++j)
        if (IsResizable(j)) {
            below = j;
            break;
        }
}

// Keeps the draggable flag and the kind of separator in step. When the answer changes, the old
// separator is destroyed here and PlaceSeparator builds the fitting one later in the same layout.
void OPanedWindow::UpdateSashKind(int i) {
    int above = -1, below = -1;
    FindResizableNeighbours(i, above, below);
    const bool draggable = above >= 0 && below >= 0;
    PaneConstraints& pc = Pane(i);
    if (pc.separator && draggable == ((pc.flags & PANE_SASH_DRAGGABLE) != 0)) return;
    pc.separator.reset();
    pc.flags = draggable ? (pc.flags | PANE_SASH_DRAGGABLE) : (pc.flags & ~PANE_SASH_DRAGGABLE);
}

// Adds `free` to the stretch pane; what it cannot give comes from the other resizable panes,
// topmost first, each down to 0 regardless of its minimum height. A stretch pane of 100 with free
// -150 ends at 0 and leaves 50 to find: a pane of 30 goes to 0, and the next, of 80, to 60. Any
// rest makes the stack run past the window's bottom.
void OPanedWindow::TakeDeficit(int stretch, int free, std::vector<NativeSize>& s) const {
    s[static_cast<size_t>(stretch)].cy += free;
    if (s[static_cast<size_t>(stretch)].cy >= 0) return;
    int deficit = -s[static_cast<size_t>(stretch)].cy;
    s[static_cast<size_t>(stretch)].cy = 0;
    for (int j = 0; j < GetChildCount() && deficit > 0; ++j) {
        if (j == stretch || !IsResizable(j)) continue;
        int& h = s[static_cast<size_t>(j)].cy;
        if (h > deficit) {
            h -= deficit;
            deficit = 0;
        } else {
            deficit -= h;
            h = 0;
        }
    }
}

void OPanedWindow::PlaceSeparator(int i, const NativeRect& r) {
    PaneConstraints& pc = Pane(i);
    NativeSystem& ns = native();
    // An existing separator is moved and shown again, since Layout may have hidden it when its
    // pane was last or unmanaged.
    if (pc.separator && pc.separator->wnd != 0) {
        pc.separator->SetGeometry(r);
        ns.repaint(pc.separator->wnd);
        ns.show(pc.separator->wnd, SHOW_SHOW);
        return;
    }
    // Bars where the resources want no sashes; with sashes, a grip only
    // where the separator can move height (a grip that moves nothing would
    // promise what it cannot do).
    if (flags & WI_NO_SASHES) pc.separator = std::make_unique<OSashBar>(this, i);
    else if (pc.flags & PANE_SASH_DRAGGABLE) pc.separator = std::make_unique<OSashSeparator>(this, i);
    else pc.separator = std::make_unique<OSeparator>(this, i);
    pc.separator->Create(r, wnd);
    ns.show(pc.separator->wnd, SHOW_SHOW);
}

void OPanedWindow::Layout() {
    // Cleared before the early return, so a request for layout does not stay pending on an empty
    // window.
    layout_pending = false;
    if (children.empty() || wnd == 0) return;
    const NativeSize client = native().client_size(wnd);
    const int n = GetChildCount();
    std::vector<NativeSize> s(static_cast<size_t>(n));
    int sum = 0, stretch = -1, fallback = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        WinItem* c = children[static_cast<size_t>(i)];
        if (!(c->flags & WI_MANAGED)) continue;
        SizeRequest req{client.cx, client.cy, 0};
        c->GetPreferredSize(req);
        s[static_cast<size_t>(i)] = {req.width, req.height};
        PaneConstraints& pc = Pane(i);
        // The height of the last layout or drag goes before the preferred one; otherwise each
        // layout would undo the user's drag.
        if ((pc.flags & kResizable) && pc.has_kept) s[static_cast<size_t>(i)].cy = pc.kept_height;
        sum += s[static_cast<size_t>(i)].cy;
        UpdateSashKind(i);
        if (pc.flags & PANE_SEPARATOR) sum += SeparatorThickness(i);
        if (pc.flags & PANE_STRETCH) stretch = i;
        if (pc.flags & PANE_STRETCH_LAST) fallback = i;
        last = i;
    }
    // The last managed pane shows no separator, so its thickness is taken off again. With a client
    // height of 300, a pane of 100 with a 6 separator and a last pane of 80 make 186, and 114 is
    // free for the stretch pane.
    if (last >= 0 && (Pane(last).flags & PANE_SEPARATOR)) sum -= SeparatorThickness(last);
    if (stretch < 0) stretch = fallback;
    if (stretch >= 0) TakeDeficit(stretch, client.cy - sum, s);

    int y = 0;
    for (int i = 0; i < n; ++i) {
        WinItem* c = children[static_cast<size_t>(i)];
        PaneConstraints& pc = Pane(i);
        const bool visible = (c->flags & WI_VISIBLE) != 0;
        // Visible and managed are separate: a pane that is managed but not visible is hidden here
        // and still gets its room below.
        if (!visible) {
            c->Show(SHOW_HIDE);
            if (pc.separator && pc.separator->wnd != 0) native().show(pc.separator->wnd, SHOW_HIDE);
        }
        if (c->flags & WI_MANAGED) {
            const NativeSize& si = s[static_cast<size_t>(i)];
            const int w = (pc.flags & PANE_KEEP_WIDTH) ? si.cx : client.cx;
            c->SetGeometry({0, y, w, y + si.cy});
            pc.kept_height = si.cy;
            pc.has_kept = true;
            y += si.cy;
            if (pc.flags & PANE_SEPARATOR) {
                if (i == last) {
                    if (pc.separator && pc.separator->wnd != 0) native().show(pc.separator->wnd, SHOW_HIDE);
                } else {
                    const int t = SeparatorThickness(i);
                    PlaceSeparator(i, {0, y, client.cx, y + t});
                    y += t;
                }
            }
        } else if (pc.separator && pc.separator->wnd != 0) {
            // An unmanaged pane takes no room, nor does its separator.
            native().show(pc.separator->wnd, SHOW_HIDE);
        }
        if (visible) c->Show(SHOW_SHOW);
    }
}

NativeSize OPanedWindow::ComputePreferredSize(const SizeRequest& req) {
    // A shown paned window keeps the width it has; one not laid out yet
    // (no width at all) asks its panes, so that a frame sized from its
    // preferred size does not come out as narrow as nothing.
    int width = wnd != 0 && native().is_visible(wnd) && !(flags & WI_DOCK_LEFT) ? native().client_size(wnd).cx : 0;
    const bool from_window = width > 0;
    int sum = 0, last = -1;
    for (int i = 0; i < GetChildCount(); ++i) {
        WinItem* c = children[static_cast<size_t>(i)];
        if (!(c->flags & WI_MANAGED)) continue;
        last = i;
        const PaneConstraints& pc = Pane(i);
        // These panes are measured in the second loop, once the width they are to follow is known.
        if (pc.flags & PANE_FOLLOW_WIDTH) continue;
        SizeRequest r{req.width, req.height, req.flags};
        if (pc.flags & PANE_ASK_WIDTH_STRETCHED) r.flags |= REQ_WIDTH_STRETCHED;
        if (pc.flags & PANE_ASK_HEIGHT_STRETCHED) r.flags |= REQ_HEIGHT_STRETCHED;
        c->GetPreferredSize(r);
        if (!from_window) width = std::max(width, r.width);
        sum += (pc.flags & kResizable) && pc.has_kept ? pc.kept_height : r.height;
        if (pc.flags & PANE_SEPARATOR) sum += SeparatorThickness(i);
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        WinItem* c = children[static_cast<size_t>(i)];
        const PaneConstraints& pc = Pane(i);
        if (!(c->flags & WI_MANAGED) || !(pc.flags & PANE_FOLLOW_WIDTH)) continue;
        SizeRequest r{width, req.height, req.flags};
        c->GetPreferredSize(r);
        sum += r.height;
        if (width == 0) width = r.width;
        // Its separator counts as every other pane's does, so that the
        // last one taken off below was added.
        if (pc.flags & PANE_SEPARATOR) sum += SeparatorThickness(i);
    }
    if (last >= 0 && (Pane(last).flags & PANE_SEPARATOR)) sum -= SeparatorThickness(last);
    return {width + padding.cx, sum + padding.cy};
}

// Limits a drag so that neither neighbour goes below its minimum. With 100 kept above, 60 kept
// below and minimums of 20, `delta` stays within -80 to 40. If the two limits conflict, the one
// from the pane below wins, being applied last.
int OPanedWindow::ClampSashDelta(int i, int delta) const {
    int above = -1, below = -1;
    FindResizableNeighbours(i, above, below);
    if (above >= 0) {
        const PaneConstraints& a = Pane(above);
        delta = std::max(delta, a.min_height - a.kept_height);
    }
    if (below >= 0) {
        const PaneConstraints& b = Pane(below);
        delta = std::min(delta, b.kept_height - b.min_height);
    }
    return delta;
}

void OPanedWindow::AdjustPanes(int i, int delta) {
    int above = -1, below = -1;
    FindResizableNeighbours(i, above, below);
    // A separator with no resizable pane on one side moves nothing, and no layout is run.
    if (above < 0 || below < 0) return;
    // What one pane gains the other loses, so the total stays the same and Layout finds no new
    // space to hand to the stretch pane. `delta` is not limited here; the sash passes one that
    // ClampSashDelta has already limited.
    Pane(above).kept_height += delta;
    Pane(below).kept_height -= delta;
    Layout();
    if (wnd != 0) native().repaint(wnd);
}
