/*
 * Carries the behaviour window items share: sizing, visibility, resources, window creation and
 * teardown. An item gets its id first, since the id keys its record in the shared item state;
 * SetResourceClass then resolves that record, and MakeWindow creates the window. Resource lookups
 * climb the parent chain, while commands go one step up, to the parent manager. A size is computed
 * once and served from the cache until a recompute is requested or the cache is emptied.
 */
#include "wingui/items/winitem.h"

#include <algorithm>

#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/manager.h"
#include "wingui/items/resdata.h"
#include "wingui/items/rowcol.h"

namespace {

// The resource font goes to the window whenever both are there, whichever
// the item makes first.
void apply_font(const WinItem& item) {
    if (item.wnd == 0) return;
    const ItemResources* r = item.FindResources();
    if (r && r->HasFont()) native().set_font(item.wnd, item_state().fonts.GetFont(r->font_index));
}

}  // namespace

WinItem::WinItem() = default;

WinItem::~WinItem() {
    // Fixed ids, and the -1 of an item without one, keep their records; only ids above the limit
    // belong to a single item.
    if (id > ITEM_ID_FIXED_MAX) item_state().item_resources.Release(id);
    if (parent) parent->RemoveChild(this);
    if (constraints) ItemConstraints::LeaveRing(this);
    if (wnd != 0 && native().exists(wnd)) {
        // The receiver is detached first, so that destroying the window sends no events to an
        // object already half torn down.
        native().set_events(wnd, nullptr);
        native().destroy(wnd);
    }
}

void WinItem::GetPreferredSize(SizeRequest& req) {
    // A width of -1 marks the cache empty. A computed 30 x 10 with a minimum of 50 x 5 is cached
    // as 50 x 10.
    if ((req.flags & REQ_RECOMPUTE) || cache.cx == -1) {
        NativeSize s = ComputePreferredSize(req);
        cache = {std::max(s.cx, min_size.cx), std::max(s.cy, min_size.cy)};
    }
    req.width = cache.cx;
    req.height = cache.cy;
}

void WinItem::Enable(bool on) {
    if (wnd == 0) return;
    const ItemResources* r = FindResources();
    // The greyed state may come from an ancestor's record when the item has none.
    native().enable(wnd, on && !(r && r->IsGreyed()));
}

void WinItem::SetFocus() {
    if (frame) frame->ClearRestoreState();
    if (wnd != 0) native().set_focus(wnd);
}

int WinItem::PerformAction(int action, TextActionRequest* request) {
    (void)action, (void)request;
    return -1;
}

void WinItem::SetText(std::string_view text) {
    if (wnd != 0) native().set_text(wnd, text);
}

NativeRect WinItem::ApplyMargins(const NativeRect& cell) const {
    return {cell.left + margin.cx, cell.top + margin.cy, cell.right - margin.cx, cell.bottom - margin.cy};
}

void WinItem::SetVisibility(bool visible, bool managed) {
    const std::uint32_t before = flags;
    flags = (flags & ~(WI_VISIBLE | WI_MANAGED)) | (visible ? WI_VISIBLE : 0) | (managed ? WI_MANAGED : 0);
    // Setting the flags they already have leaves the parent's layout valid.
    if (flags != before && parent) parent->InvalidateLayout();
}

void WinItem::SetWidthAttach(int code) {
    if (!constraints) constraints = std::make_unique<ItemConstraints>();
    constraints->width_attach = code;
}

void WinItem::SetHeightAttach(int code) {
    if (!constraints) constraints = std::make_unique<ItemConstraints>();
    constraints->height_attach = code;
}

void WinItem::SetNextItemId(int value) { item_state().next_item_id = value; }

int WinItem::TakeNextItemId() {
    int& next = item_state().next_item_id;
    // A counter that is off stays at -1 instead of advancing to 0.
    if (next == -1) return -1;
    return next++;
}

int WinItem::GetNextItemId() { return item_state().next_item_id; }

const ItemResources* WinItem::FindResources() const {
    const ItemResourceTable& table = item_state().item_resources;
    for (const WinItem* it = this; it; it = it->parent)
        if (const ItemResources* r = table.Get(it->id)) return r;
    return nullptr;
}

void WinItem::SetResourceClass(const WinItem* parent_item, int cls) {
    resource_class = cls;
    ItemState& st = item_state();
    // The record must be resolved before ApplyResources, which reads its colours and font.
    st.item_resources.Resolve(id, parent_item ? parent_item->id : -1, cls, st.resource_data);
    ApplyResources();
}

void WinItem::ApplyResources() {
    ItemState& st = item_state();
    if (ItemResources* r = st.item_resources.Get(id)) r->EnterColors(st.colors);
    apply_font(*this);
}

std::string WinItem::GetItemText() const {
    // Only the item's own record: a parent's text is never the child's.
    if (const ItemResources* r = item_state().item_resources.Get(id); r && r->HasText()) return r->text;
    return std::string(ItemDefaultLabel(id));
}

bool WinItem::SendCommandToParent(int code, int cmd_id) {
    // An id of 0 falls back to the window's control id; if that is 0 too, nothing is sent.
    if (cmd_id == 0 && wnd != 0) cmd_id = native().control_id(wnd);
    if (cmd_id == 0 || !parent) return false;
    return parent->on_command(cmd_id, code, wnd);
}

void WinItem::MakeWindow(NativeWnd parent_wnd, NativeCreate params, NativeEvents* receiver) {
    params.parent = parent_wnd;
    if (params.name.empty()) params.name = std::string(ItemResourceName(id));
    wnd = native().create(params);
    if (receiver) native().set_events(wnd, receiver);
    apply_font(*this);
}

void WinItem::Show(int show_command) {
    if (wnd != 0) native().show(wnd, show_command);
}
