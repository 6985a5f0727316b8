// Until the item layer's units are in this tree, the frames' tests run on
// the smallest items that keep their contract: a vertical stack for the
// managers, windows shown and hidden with their flags.  The profile
// helpers the frames call answer as a profile without saved state would.
#include <algorithm>
#include <optional>
#include <string>

#include "platform/qt/native.h"
#include "wingui/frames/profhelp.h"
#include "wingui/items/manager.h"

// Implements the item base class and a manager that stacks its managed children from top to
// bottom. Changes to children or their visibility travel up through InvalidateLayout to the
// outermost manager, which queues an update on its frame. Layout then goes down again: each child
// is asked for its preferred size and given its cell, and a nested manager lays out its own
// children when it gets one. A manager owns its children and deletes those still attached when it
// is destroyed.
struct ItemConstraints {};

namespace {
int next_item_id = -1;
}

WinItem::WinItem() = default;
// An item deleted on its own unlinks itself here, so the parent's list never keeps a dangling
// pointer to it.
WinItem::~WinItem() {
    if (parent) parent->RemoveChild(this);
}

void WinItem::GetPreferredSize(SizeRequest& req) {
    // A negative width marks an empty cache. Otherwise the stored size is returned whatever room
    // the request offers, unless REQ_RECOMPUTE is set.
    if (!(req.flags & REQ_RECOMPUTE) && cache.cx >= 0) {
        req.width = cache.cx;
        req.height = cache.cy;
        return;
    }
    NativeSize s = ComputePreferredSize(req);
    s.cx = std::max(s.cx, min_size.cx);
    s.cy = std::max(s.cy, min_size.cy);
    cache = s;
    req.width = s.cx;
    req.height = s.cy;
}

void WinItem::Enable(bool on) {
    if (wnd) native().enable(wnd, on);
}
void WinItem::SetFocus() {
    if (wnd) native().set_focus(wnd);
}
int WinItem::PerformAction(int, TextActionRequest*) { return -1; }
void WinItem::SetText(std::string_view text) {
    if (wnd) native().set_text(wnd, text);
}
void WinItem::SetVisibility(bool visible, bool managed) {
    const std::uint32_t before = flags;
    flags = (flags & ~(WI_VISIBLE | WI_MANAGED)) | (visible ? WI_VISIBLE : 0) | (managed ? WI_MANAGED : 0);
    if (wnd) native().show(wnd, visible ? SHOW_SHOW : SHOW_HIDE);
    // Only a real change of flags costs a new layout, though the native window is shown or hidden
    // on each call.
    if (before != flags && parent) parent->InvalidateLayout();
}
void WinItem::SetNextItemId(int value) { next_item_id = value; }
// One counter serves all items. After SetNextItemId(100) two calls give 100 and 101; while it is
// negative, the answer stays -1 and nothing is counted.
int WinItem::TakeNextItemId() { return next_item_id < 0 ? -1 : next_item_id++; }
int WinItem::GetNextItemId() { return next_item_id; }

OManager::OManager() = default;
OManager::~OManager() { RemoveAllChildren(); }

void OManager::Layout() {
    layout_pending = false;
    if (!wnd) return;
    const NativeSize area = native().client_size(wnd);
    int y = 0;
    for (WinItem* c : children) {
        // The managed flag alone decides about space, so a hidden child that is still managed
        // keeps its cell. Heights of 20 and 30 give cells from 0 to 20 and from 20 to 50.
        if (!(c->flags & WI_MANAGED)) continue;
        SizeRequest r{area.cx, area.cy, REQ_WIDTH_STRETCHED};
        c->GetPreferredSize(r);
        c->SetGeometry({0, y, area.cx, y + r.height});
        y += r.height;
    }
}

void OManager::AddChild(WinItem* child, std::uint32_t) {
    child->parent = this;
    child->frame = frame;
    child->command_window = command_window;
    children.push_back(child);
    InvalidateLayout();
}

// Unlinks without deleting: the caller owns the child afterwards.
void OManager::RemoveChild(WinItem* child) {
    std::erase(children, child);
    child->parent = nullptr;
    InvalidateLayout();
}

void OManager::InsertChild(WinItem* child, int index) {
    child->parent = this;
    // The index is clamped: with three children, 9 appends and -1 puts the child first.
    children.insert(children.begin() + std::clamp(index, 0, GetChildCount()), child);
    InvalidateLayout();
}

void OManager::RemoveAllChildren() {
    while (!children.empty()) {
        WinItem* c = children.back();
        children.pop_back();
        // Cleared before the delete, or the child's destructor would call back into RemoveChild
        // and invalidate the layout for each child.
        c->parent = nullptr;
        delete c;
    }
}

// Searches depth first in child order, so the first match wins if an id occurs twice.
WinItem* OManager::FindChildById(int item_id) const {
    for (WinItem* c : children) {
        if (c->id == item_id) return c;
        if (c->IsContainer())
            if (WinItem* found = static_cast<OManager*>(c)->FindChildById(item_id)) return found;
    }
    return nullptr;
}

void OManager::InvalidateLayout() {
    layout_pending = true;
    cache = {-1, -1};
    if (parent) parent->InvalidateLayout();
    else if (frame) frame->AddPendingUpdate(0x10);
}

// Widest child by summed heights: 100x20 and 80x30 ask for 100x50, raised to min_size where that
// is larger.
void OManager::GetPreferredSize(SizeRequest& req) {
    int w = 0, h = 0;
    for (WinItem* c : children) {
        if (!(c->flags & WI_MANAGED)) continue;
        SizeRequest r{req.width, req.height, req.flags};
        c->GetPreferredSize(r);
        w = std::max(w, r.width);
        h += r.height;
    }
    req.width = std::max(w, min_size.cx);
    req.height = std::max(h, min_size.cy);
}

void OManager::SetGeometry(const NativeRect& cell) {
    // The window is resized first because Layout reads its client size.
    if (wnd) native().set_geometry(wnd, cell);
    Layout();
}

void OManager::Show(int show_command) {
    if (wnd) native().show(wnd, show_command);
}

void OManager::Enable(bool on) {
    for (WinItem* c : children) c->Enable(on);
}

bool OManager::on_command(int id, int code, NativeWnd from) {
    return command_window && command_window->on_command(id, code, from);
}

bool OManager::on_key(const NativeKey&, NativeWnd) { return false; }

std::optional<std::string> GetStateFile() { return std::nullopt; }
std::optional<WindowPlacement> ReadWindowPlacement(const std::string&, std::string_view) { return std::nullopt; }
