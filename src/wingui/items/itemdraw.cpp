/*
 * Works out the colours of items that paint themselves and draws one-pixel boxes with them.
 * PaintColorsOf starts from the system's button colours and lays over them either what the manager
 * says for a child window or what the item's record sets. Draw3DFrame takes its edge colours from
 * that answer.
 */
#include "wingui/items/itemdraw.h"

#include <optional>

#include "wingui/items/item_state.h"
#include "wingui/items/manager.h"
#include "wingui/items/resdata.h"
#include "wingui/items/winitem.h"

// An index outside the cache gives 0, which paints as black.
NativeColor CacheColor(int index) {
    const ColorCache& cache = item_state().colors;
    if (index < 0 || index >= cache.Count()) return 0;
    return NativeColorOf(cache.GetRGB(index));
}

ItemPaintColors PaintColorsOf(const WinItem& item) {
    ItemPaintColors out;
    out.background = NativeColorOf(GetSysColor(COLOR_BTNFACE));
    out.foreground = NativeColorOf(GetSysColor(COLOR_BTNTEXT));
    // A child of a manager is painted as the manager colours its controls
    // (its own record, or the manager's with WI_PARENT_COLORS).
    const OManager* m = item.GetParent();
    // Having a parent is not enough: the item's window must also be listed by the manager, or the
    // item's own record decides its colours.
    const bool child = m && item.GetWnd() != 0 && m->IndexOfWindow(item.GetWnd()) >= 0;
    const ItemResources* r = child && (item.flags & WI_PARENT_COLORS) ? m->FindResources() : item.FindResources();
    if (child) {
        if (const std::optional<CtlColors> cc = m->ColorsFor(item.GetWnd(), false)) {
            if (cc->text >= 0) out.foreground = CacheColor(cc->text);
            if (cc->brush >= 0) {
                out.has_background = true;
                out.background = CacheColor(cc->brush);
            }
        }
    } else if (r) {
        if (r->HasForeground()) out.foreground = NativeColorOf(r->foreground);
        if (r->HasBackground()) {
            out.has_background = true;
            out.background = NativeColorOf(r->background);
        }
    }
    // A child takes its shadows from the record too, since ColorsFor gave it only text and brush.
    if (r && r->HasBackground()) {
        out.top_shadow = NativeColorOf(r->top_shadow);
        out.bottom_shadow = NativeColorOf(r->bottom_shadow);
    }
    return out;
}

void Draw3DFrame(NativePainter& p, const NativeRect& r, bool raised, const ItemPaintColors& c, long long inside) {
    if (r.width() < 2 || r.height() < 2) return;
    if (inside >= 0)
        p.fill_rect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, static_cast<NativeColor>(inside));
    const NativeColor tl = raised ? c.top_shadow : c.bottom_shadow;
    const NativeColor br = raised ? c.bottom_shadow : c.top_shadow;
    // The bottom and right edges come last and run the full length, so the corners they share with
    // the other two get their colour.
    p.line(r.left, r.top, r.right - 1, r.top, tl);
    p.line(r.left, r.top, r.left, r.bottom - 1, tl);
    p.line(r.left, r.bottom - 1, r.right, r.bottom - 1, br);
    p.line(r.right - 1, r.top, r.right - 1, r.bottom, br);
}
