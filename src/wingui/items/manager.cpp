/*
 * Keeps a tree of items and runs three passes over it: sizes are asked for from the parent down
 * and cached, cells are handed out the same way, and keyboard focus is moved between siblings and
 * up through parents. A change in a manager's children goes through InvalidateLayout, which
 * empties the size caches up to the root; the next SetGeometry then runs Layout even at an
 * unchanged size. Commands travel the other way, from a child's window to its manager and on to
 * that manager's command window. The derived managers supply the arithmetic: each pairs a
 * ComputePreferredSize with a Layout that uses the same insets or cells, so the two must be
 * changed together.
 */
#include "wingui/items/manager.h"

#include <algorithm>

#include "wingui/items/button.h"
#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/resdata.h"
#include "wingui/items/rowcol.h"

OManager::OManager() {
    padding = {0, 0};
    margin = {0, 0};
}

OManager::~OManager() {
    // No event may reach a manager that is half gone.
    if (wnd != 0 && native().exists(wnd)) native().set_events(wnd, nullptr);
    // Deleted here rather than left to the vector, which holds plain pointers and would free
    // nothing.
    DestroyChildren();
}

// Passes this object as the receiver of the new window's events, which is how on_command and
// on_key are reached and why the destructor has to detach it first.
void OManager::CreateManagerWindow(NativeWnd parent_wnd) {
    NativeCreate params;
    params.kind = NativeKind::item;
    MakeWindow(parent_wnd, params, this);
}

// Each child leaves the array and loses its parent before it is deleted, so its destructor cannot
// reach back into this manager through `parent`. Testing empty() each time, instead of iterating,
// keeps the loop valid if the array shrinks meanwhile.
void OManager::DestroyChildren() {
    while (!children.empty()) {
        WinItem* child = children.back();
        children.pop_back();
        child->parent = nullptr;
        delete child;
    }
}

// An override has to clear the flag itself, as those below do; left set, it would make every later
// SetGeometry lay out again.
void OManager::Layout() { layout_pending = false; }

// The frame is copied at this moment, so a manager should have its own frame before children join
// it. Commands of the child come to this manager first, and on_command sends them on.
void OManager::AddChild(WinItem* child, std::uint32_t add_flags) {
    (void)add_flags;
    children.push_back(child);
    child->parent = this;
    child->command_window = this;
    child->frame = frame;
    if (child->id == -1) child->id = id;
    InvalidateLayout();
}

// Only unlinks: the child is not deleted, and the caller owns it from here on. An item that is not
// a child is ignored and costs no relayout.
void OManager::RemoveChild(WinItem* child) {
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) return;
    children.erase(it);
    child->parent = nullptr;
    InvalidateLayout();
}

// The child is taken out first, so `index` counts positions in the array without it: moving A to
// index 1 in A, B, C gives B, A, C. An index out of range is clamped to the ends. Only the parent
// is set; command window, frame and id stay as they were, unlike in AddChild.
void OManager::InsertChild(WinItem* child, int index) {
    std::erase(children, child);
    index = std::clamp(index, 0, GetChildCount());
    children.insert(children.begin() + index, child);
    child->parent = this;
    InvalidateLayout();
}

// Like RemoveChild, this deletes nothing; the items must be owned elsewhere afterwards.
// DestroyChildren is the call that frees them.
void OManager::RemoveAllChildren() {
    for (WinItem* c : children) c->parent = nullptr;
    children.clear();
    InvalidateLayout();
}

int OManager::IndexOfChild(const WinItem* item) const {
    auto it = std::find(children.begin(), children.end(), item);
    return it == children.end() ? -1 : static_cast<int>(it - children.begin());
}

int OManager::IndexOfWindow(NativeWnd w) const {
    // A child without a window also has handle 0, so a search for 0 would otherwise find it.
    if (w == 0) return -1;
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->GetWnd() == w) return static_cast<int>(i);
    return -1;
}

int OManager::IndexOfFocus() const { return IndexOfWindow(native().focus()); }

int OManager::CountManaged() const {
    return static_cast<int>(std::count_if(children.begin(), children.end(),
                                          [](const WinItem* c) { return (c->flags & WI_MANAGED) != 0; }));
}

// The count `n` drops only at managed children, because && skips the decrement for the others.
// With children managed, unmanaged, managed, n = 1 gives the third. Past the last one the answer
// is null.
WinItem* OManager::GetManaged(int n) const {
    for (WinItem* c : children)
        if ((c->flags & WI_MANAGED) && n-- == 0) return c;
    return nullptr;
}

WinItem* OManager::FindChildById(int item_id) const {
    for (WinItem* c : children) {
        if (c->id == item_id) return c;
        if (c->IsContainer())
            if (WinItem* found = static_cast<OManager*>(c)->FindChildById(item_id)) return found;
    }
    return nullptr;
}

// Setting layout_pending alone would not be enough: an ancestor with a cached size would go on
// answering it and never ask this manager again.
void OManager::InvalidateLayout() {
    if (frame) frame->AddPendingUpdate(0x10);
    // Every cache up to the root goes, pending or not: a size asked for
    // since a manager became pending was measured without this change.
    for (OManager* m = this; m; m = m->parent) {
        m->layout_pending = true;
        m->InvalidatePreferredSize();
    }
}

void OManager::AddBlankButtons(int count) {
    for (int i = 0; i < count; ++i) new OButton(this, 0, 0, 0);
}

// Only ever disables, so calling it again does not bring back an item that was enabled since. A
// greyed container takes everything below it along, as its Enable reaches all its children.
void OManager::ApplyGreyed() {
    for (WinItem* c : children) {
        if (c->IsContainer()) static_cast<OManager*>(c)->ApplyGreyed();
        const ItemResources* r = c->FindResources();
        if (r && r->IsGreyed()) c->Enable(false);
    }
}

// The request is both question and answer: width and height come in as the offered space and go
// out as the size wanted. The cache holds one answer, for the last request; different offered
// dimensions or flags measure again. min_size is applied before caching, so a cached answer
// already respects it.
void OManager::GetPreferredSize(SizeRequest& req) {
    const bool same = req.width == last_request.width && req.height == last_request.height &&
                      req.flags == last_request.flags;
    if ((req.flags & REQ_RECOMPUTE) || cache.cx == -1 || !same) {
        last_request = req;
        NativeSize s = ComputePreferredSize(req);
        cache = {std::max(s.cx, min_size.cx), std::max(s.cy, min_size.cy)};
    }
    req.width = cache.cx;
    req.height = cache.cy;
}

// The old client size and rectangle are read before the window moves, since both are compared
// afterwards. A pure move with nothing pending stops early: the children's cells are relative to
// this window and remain right. Without a window nothing is laid out and the pending flag stays as
// it is.
void OManager::SetGeometry(const NativeRect& cell) {
    const NativeRect r = ApplyMargins(cell);
    if (wnd == 0) return;
    NativeSystem& ns = native();
    const NativeSize old_client = ns.client_size(wnd);
    const NativeRect old_rect = ns.geometry(wnd);
    ns.set_geometry(wnd, r);
    if (!layout_pending && NativeSize{r.width(), r.height()} == old_client) return;
    Layout();
    if (!(r == old_rect)) ns.repaint(wnd);
}

// Passes the state to the children; the manager's own window is left alone, so it goes on
// receiving events.
void OManager::Enable(bool on) {
    for (WinItem* c : children) c->Enable(on);
}

// Nested managers pass a command up one step at a time until it reaches the receiver given to the
// frame manager. Without a command window it counts as not handled.
bool OManager::on_command(int cmd_id, int code, NativeWnd from) {
    return command_window ? command_window->on_command(cmd_id, code, from) : false;
}

WinItem* OManager::FindTabGroup(WinItem* item) {
    for (WinItem* it = item; it; it = it->parent)
        if (it->flags & WI_TAB_GROUP) return it;
    return item;
}

// True means the key is used up; false leaves it to the target control or the frame. The control's
// dialog code decides who gets it, so a multi-line edit can keep its Tab and arrows.
bool OManager::on_key(const NativeKey& key, NativeWnd target) {
    if (!key.down) return false;
    NativeSystem& ns = native();
    const unsigned code = ns.dialog_code(target);
    int step = 0;
    switch (key.vk) {
    case VK_TAB: {
        // Ctrl+Tab and Alt+Tab move between windows: the frame's, not ours.
        if (key.mods & (KM_CTRL | KM_ALT)) return false;
        step = (key.mods & KM_SHIFT) ? -1 : 1;
        // A read-only edit field has no use for a Tab character, so Tab leaves it even if it asks
        // for tabs. Shift+Tab leaves every control, as the test below applies only to step 1.
        const bool read_only = (code & DC_HASSETSEL) && (code & DC_READONLY);
        if (step == 1 && (code & (DC_WANTTAB | DC_WANTALLKEYS)) && !read_only) return false;
        int i = IndexOfWindow(target);
        // The target may be a window inside a child's own control, unknown to the array; the
        // focused child is then tried instead.
        if (i < 0) i = IndexOfFocus();
        if (i < 0) return false;
        // Tab treats a group as one stop: from a button of an action area the move starts at the
        // area itself, in the area's parent, so the other buttons are passed over.
        WinItem* start = FindTabGroup(children[static_cast<size_t>(i)]);
        if (start->parent) MoveFocus(start, step, true, start->parent);
        else if (start->IsContainer()) MoveFocus(nullptr, step, true, static_cast<OManager*>(start));
        return true;
    }
    case VK_RETURN:
        if (!(code & DC_BUTTON)) return false;
        ns.click(target);
        return true;
    case VK_LEFT:
    case VK_UP: step = -1; break;
    case VK_RIGHT:
    case VK_DOWN: step = 1; break;
    default: return false;
    }
    if (code & (DC_WANTARROWS | DC_WANTALLKEYS)) return false;
    int i = IndexOfWindow(target);
    if (i < 0) i = IndexOfFocus();
    if (i < 0) return false;
    WinItem* child = children[static_cast<size_t>(i)];
    // FindTabGroup answers the item itself both when it is a group and when there is no group at
    // all; the flag test tells these apart. Arrows therefore move only inside a group, but the key
    // is used up either way.
    if (FindTabGroup(child) != child || (child->flags & WI_TAB_GROUP)) MoveFocus(child, step, false, this);
    return true;
}

// An item without a window passes, so containers and items not yet created are not skipped for
// that reason alone.
static bool takes_tab_stop(const WinItem* c) {
    if (c->flags & WI_NO_TABSTOP) return false;
    const NativeWnd w = c->GetWnd();
    if (w != 0 && (!native().is_enabled(w) || !native().is_visible(w))) return false;
    return true;
}

// Looks at the siblings after `start` in the direction of `step`, entering containers as it meets
// them. Past the end it climbs to the parent, or, in a tab group or at the root, starts over from
// the opposite end. Right on the last of three buttons in an action area gives i = 3, ends the
// loop and restarts at button 0. A search begun with a null start never climbs or restarts, which
// is what keeps the recursion finite.
bool OManager::MoveFocus(WinItem* start, int step, bool tab_mode, OManager* manager) {
    if (!manager) return false;
    const int n = manager->GetChildCount();
    int i = 0;
    if (start) {
        const int at = manager->IndexOfChild(start);
        if (at < 0) return false;
        i = at + step;
    } else {
        i = step < 0 ? n - 1 : 0;
    }
    for (; i >= 0 && i < n; i += step) {
        WinItem* c = manager->GetChild(i);
        if (!takes_tab_stop(c)) continue;
        if (c->IsContainer()) {
            auto* m = static_cast<OManager*>(c);
            // Tabbing into a group lands on its first usable item whichever way the user came; any
            // other container is entered from the near end, so Shift+Tab reaches its last item.
            const bool moved = (tab_mode && (c->flags & WI_TAB_GROUP)) ? MoveFocus(nullptr, 1, false, m)
                                                                        : MoveFocus(nullptr, step, true, m);
            if (moved) return true;
            continue;
        }
        c->SetFocus();
        return true;
    }
    if (!start) return false;
    if (!(manager->flags & WI_TAB_GROUP) && manager->parent) return MoveFocus(manager, step, tab_mode, manager->parent);
    return MoveFocus(nullptr, step, tab_mode, manager);
}

// With WI_PARENT_COLORS the manager's own record is used in place of the child's.
std::optional<CtlColors> OManager::ColorsFor(NativeWnd child_wnd, bool edit) const {
    const int i = IndexOfWindow(child_wnd);
    if (i < 0) return std::nullopt;
    const WinItem* child = children[static_cast<size_t>(i)];
    const ItemResources* r = (child->flags & WI_PARENT_COLORS) ? FindResources() : child->FindResources();
    if (!r || !(r->HasForeground() || r->HasBackground())) return std::nullopt;
    ColorCache& cache = item_state().colors;
    CtlColors out;
    if (r->HasForeground()) out.text = r->fg_index;
    if (r->HasBackground()) {
        out.background = r->bg_index;
        out.brush = r->bg_index;
    } else {
        // A record with only a text colour still needs something to fill with, so the window
        // colour is used while `background` stays -1.
        out.brush = cache.FindOrAdd(GetSysColor(COLOR_WINDOW));
    }
    if (edit && (child->flags & WI_GREY_EDIT)) {
        out.background = cache.FindOrAdd(0xC0C0C0);   // the fixed light grey, its stock brush
        out.brush = out.background;
    }
    return out;
}

int OManager::BackgroundColor() const {
    const ItemResources* r = FindResources();
    if (r && r->HasBackground()) return r->bg_index;
    return item_state().colors.FindOrAdd(GetSysColor(COLOR_WINDOW));
}

std::vector<SurroundBand> OManager::SurroundBands() const {
    std::vector<SurroundBand> out;
    for (const WinItem* c : children) {
        if ((c->flags & (WI_SURROUND | WI_VISIBLE)) != (WI_SURROUND | WI_VISIBLE) || c->GetWnd() == 0) continue;
        // A zero width means no band at all, even if the height is set.
        if (c->surround.cx == 0) continue;
        const ItemResources* r = c->FindResources();
        if (!r || !r->HasBackground()) continue;
        NativeRect g = native().geometry(c->GetWnd());
        // Grows the child's rectangle outwards on all four sides: {10, 10, 50, 30} with a surround
        // of 2 by 3 becomes {8, 7, 52, 33}.
        g = {g.left - c->surround.cx, g.top - c->surround.cy, g.right + c->surround.cx, g.bottom + c->surround.cy};
        out.push_back({g, r->bg_index});
    }
    return out;
}

// --- the frame manager ----------------------------------------------------

OFrameManager::OFrameManager(ItemFrame* owner, std::uint32_t item_flags, int resource_id,
                             NativeEvents* command_receiver) {
    flags = item_flags;
    // Set before any child is added, since AddChild copies the frame from here.
    frame = owner;
    command_window = command_receiver;
    id = resource_id;
    CreateManagerWindow(owner ? owner->FrameWnd() : 0);
}

WinItem* OFrameManager::StatusBar() const {
    // Starts at 1 because child 0 is the main pane whatever its class.
    for (size_t i = 1; i < children.size(); ++i)
        if (children[i]->resource_class == RC_STATUS_BAR) return children[i];
    return nullptr;
}

WinItem* OFrameManager::SidePane() const {
    for (size_t i = 1; i < children.size(); ++i)
        if (children[i]->resource_class != RC_STATUS_BAR) return children[i];
    return nullptr;
}

// The order decides who gets the corners: the status bar takes the full width, the side pane the
// height left above it, the main pane the rest. With a client of 800 by 600, a bar 20 high and a
// right-hand side pane 150 wide, the bar gets {0, 580, 800, 600}, the side {650, 0, 800, 580} and
// the main pane {0, 0, 650, 580}. Unmanaged panes are hidden and take no space.
void OFrameManager::Layout() {
    layout_pending = false;
    if (wnd == 0) return;
    const NativeSize client = native().client_size(wnd);
    const int w = client.cx;
    int h = client.cy;
    int left = 0, right = w;
    if (WinItem* bar = StatusBar()) {
        if (bar->flags & WI_MANAGED) {
            SizeRequest req{w, h, 0};
            bar->GetPreferredSize(req);
            bar->SetGeometry({0, h - req.height, w, h});
            bar->Show(SHOW_SHOW);
            h -= req.height;
        } else {
            bar->Show(SHOW_HIDE);
        }
    }
    if (WinItem* side = SidePane()) {
        if (side->flags & WI_MANAGED) {
            SizeRequest req{w, h, REQ_WIDTH_STRETCHED};
            side->GetPreferredSize(req);
            if (side->flags & WI_DOCK_LEFT) {
                side->SetGeometry({0, 0, req.width, h});
                left = req.width;
            } else {
                side->SetGeometry({w - req.width, 0, w, h});
                right = w - req.width;
            }
            side->Show(SHOW_SHOW);
        } else {
            side->Show(SHOW_HIDE);
        }
    }
    if (WinItem* main = MainPane()) main->SetGeometry({left, 0, right, h});
}

// Heights of main pane and bar add up, and the side pane adds its width. The offered height caps
// the result only when there is a managed side pane: main 400 by 300, bar 20 and side 100 by 500,
// offered 400 high, give 500 by 400.
NativeSize OFrameManager::ComputePreferredSize(const SizeRequest& req) {
    WinItem* main = MainPane();
    if (!main) return {1, 1};
    SizeRequest m = req;
    main->GetPreferredSize(m);
    NativeSize out{m.width, m.height};
    WinItem* bar = StatusBar();
    if (bar && (bar->flags & WI_MANAGED)) {
        SizeRequest b{m.width, m.height, req.flags};
        bar->GetPreferredSize(b);
        out.cy += b.height;
    }
    WinItem* side = SidePane();
    if (side && (side->flags & WI_MANAGED)) {
        SizeRequest s{10000, out.cy, req.flags | REQ_WIDTH_STRETCHED};
        side->GetPreferredSize(s);
        out.cx += s.width;
        out.cy = std::min(std::max(out.cy, s.height), req.height);
    }
    return out;
}

// --- the action area --------------------------------------------------------

OActionArea::OActionArea(OManager* parent_manager, int buttons, std::uint32_t add_flags) {
    AssignItemId();
    SetResourceClass(parent_manager, RC_ACTION_AREA);
    // The window exists before the area joins its parent, and the area has joined before the
    // buttons are made, so that they find both a window to live in and a frame.
    CreateManagerWindow(parent_manager ? parent_manager->GetWnd() : 0);
    if (parent_manager) parent_manager->AddChild(this, add_flags | ADD_FILL_WIDTH);
    area_flags = add_flags;
    flags |= WI_TAB_GROUP;
    AddBlankButtons(buttons);
}

// Every cell is as large as the largest managed button. Five buttons 80 wide in 300 give 3
// columns, 2 rows and, with more than two buttons, cells widened to 300 / 3 = 100.
OActionArea::Cells OActionArea::ComputeCells(NativeSize offered, std::uint32_t req_flags) {
    const int n = CountManaged();
    // The width starts at 1 because it is divided by below; with no buttons the result is one
    // column and no rows.
    int max_w = 1, max_h = 0;
    for (int i = 0; i < n; ++i) {
        SizeRequest req{offered.cx, offered.cy, req_flags};
        GetManaged(i)->GetPreferredSize(req);
        max_w = std::max(max_w, req.width);
        max_h = std::max(max_h, req.height);
    }
    const bool one_per_row = (area_flags & AA_ONE_PER_ROW) != 0;
    const bool stretched = (req_flags & REQ_WIDTH_STRETCHED) != 0;
    int avail = offered.cx;
    if (stretched) avail = std::min(avail, n * max_w);
    Cells c;
    c.columns = std::min(avail / max_w, n);
    if (c.columns < 1 || one_per_row) c.columns = 1;
    c.rows = (n + c.columns - 1) / c.columns;
    if (one_per_row) c.width = stretched ? max_w : avail;
    else c.width = n > 2 ? avail / c.columns : max_w;
    c.height = max_h;
    return c;
}

void OActionArea::Layout() {
    layout_pending = false;
    if (wnd == 0) return;
    const NativeSize client = native().client_size(wnd);
    const Cells c = ComputeCells(client, 0);
    const int n = CountManaged();
    const bool one_per_row = (area_flags & AA_ONE_PER_ROW) != 0;
    auto place = [](WinItem* b, const NativeRect& r) {
        b->SetGeometry(r);
        if (b->flags & WI_VISIBLE) b->Show(SHOW_SHOW);
    };
    if (n == 0) return;
    if (n == 1 && !one_per_row) {
        place(GetManaged(0), {0, 0, c.width, c.height});
    } else if (n == 2 && !one_per_row) {
        place(GetManaged(0), {0, 0, c.width, c.height});
        place(GetManaged(1), {client.cx - c.width, 0, client.cx, c.height});
    } else {
        int y = 0;
        // The inner loop advances k; ComputeCells gives at least one column, so each row makes
        // progress. A short last row is centred on its own: one cell of 80 in a client of 320
        // starts at x = 120.
        for (int k = 0; k < n; y += c.height) {
            const int cells = std::min(c.columns, n - k);
            int x = (client.cx - cells * c.width) / 2;
            for (int j = 0; j < cells; ++j, ++k, x += c.width) place(GetManaged(k), {x, y, x + c.width, y + c.height});
        }
    }
    for (WinItem* b : children)
        if (!(b->flags & WI_VISIBLE)) b->Show(SHOW_HIDE);
}

NativeSize OActionArea::ComputePreferredSize(const SizeRequest& req) {
    const Cells c = ComputeCells({req.width, req.height}, req.flags);
    const int n = CountManaged();
    const bool one_per_row = (area_flags & AA_ONE_PER_ROW) != 0;
    // Stretched, the area asks for what its cells need, three of 80 giving 240, instead of
    // accepting all the width offered.
    const int w = (req.flags & REQ_WIDTH_STRETCHED) ? c.width * (one_per_row ? 1 : n) : req.width;
    return {w + padding.cx, c.height * c.rows + padding.cy};
}

// --- the group box ------------------------------------------------------------

OGroupBox::OGroupBox(OManager* parent_manager, std::uint32_t add_flags) {
    padding = {4, 4};
    margin = {2, 2};
    AssignItemId();
    SetResourceClass(parent_manager, RC_FRAME);
    title = GetItemText();
    if (parent_manager) parent_manager->AddChild(this, add_flags);
    NativeCreate params;
    params.kind = NativeKind::group;
    params.text = title;
    MakeWindow(parent_manager ? parent_manager->GetWnd() : 0, params, this);
}

// Measuring needs the window, so before it exists the answer is the plain inset of 3 used on the
// other sides.
int OGroupBox::TitleHeight() const {
    if (title.empty() || wnd == 0) return 3;
    return native().text_extent(wnd, title).cy;
}

void OGroupBox::Layout() {
    layout_pending = false;
    if (children.empty() || wnd == 0) return;
    const NativeSize client = native().client_size(wnd);
    // Only child 0 gets a cell. A client of 200 by 100 with a title 16 high gives it {3, 16, 197,
    // 97}.
    children.front()->SetGeometry({3, TitleHeight(), client.cx - 3, client.cy - 3});
}

// The 6 is the inset of 3 on both sides; a title replaces the top one with its own height. A child
// of 100 by 40 with padding 4 and a title 60 by 16 gives 110 wide and 40 + 6 + 4 - 3 + 16 = 63
// high.
NativeSize OGroupBox::ComputePreferredSize(const SizeRequest& req) {
    if (children.empty()) return {1, 1};
    SizeRequest c = req;
    children.front()->GetPreferredSize(c);
    NativeSize out{c.width + 6 + padding.cx, c.height + 6 + padding.cy};
    if (!title.empty() && wnd != 0) {
        const NativeSize t = native().text_extent(wnd, title);
        out.cy = out.cy - 3 + t.cy;
        out.cx = std::max(out.cx, t.cx + 8);
    }
    return out;
}
