/*
 * Shows its first child through a viewport and moves it sideways under a scroll bar.
 * ComputePreferredSize measures the child and stores child_size; Layout places the child, shifted
 * by the scroll offsets, and works out the range; on_hscroll turns a bar event into a new offset
 * and calls Layout again. Sizing has to come before layout, because Layout reads child_size
 * without asking the child.
 */
#include "wingui/items/scrolled.h"

#include <algorithm>
#include <climits>

#include "wingui/items/itemdraw.h"
#include "wingui/items/itemnames.h"

namespace {

// a * b / c rounded to the nearest; 0 when c is 0 (nothing to scale by).
int mul_div(int a, int b, int c) {
    if (c == 0) return 0;
    const long long p = static_cast<long long>(a) * b;
    // Adding half the divisor makes the truncating division round: 50 * 33 / 100 is (1650 + 50) /
    // 100 = 17.
    const long long half = (c < 0 ? -c : c) / 2;
    const long long q = (p >= 0) == (c > 0) ? (p + (p >= 0 ? half : -half)) / c : (p - (p >= 0 ? half : -half)) / c;
    return static_cast<int>(std::clamp<long long>(q, INT_MIN, INT_MAX));
}

}  // namespace

OScrolledWindow::OScrolledWindow(OManager* parent_manager, std::uint32_t add_flags) {
    padding = {4, 4};
    margin = {2, 2};
    surround = {0, 0};
    AssignItemId();
    SetResourceClass(parent_manager, RC_FRAME);
    if (parent_manager) parent_manager->AddChild(this, add_flags);
    CreateManagerWindow(parent_manager ? parent_manager->GetWnd() : 0);
}

void OScrolledWindow::UpdateBars(NativeSize viewport) {
    hbar = viewport.cx < child_size.cx || force_hbar;
    vbar = viewport.cy < child_size.cy || force_vbar;
}

void OScrolledWindow::Layout() {
    layout_pending = false;
    if (children.empty() || wnd == 0) return;
    client = native().client_size(wnd);
    children.front()->SetGeometry(
        {4 - scroll_x, 6 - scroll_y, 4 - scroll_x + child_size.cx, 6 - scroll_y + child_size.cy});
    UpdateBars(client);
    // Negative where the child is smaller than the window; on_hscroll reads a negative width as 0.
    range = {child_size.cx - client.cx, child_size.cy - client.cy};
    native().set_scroll_bar(wnd, hbar, bar_pos, 100);
}

NativeSize OScrolledWindow::ComputePreferredSize(const SizeRequest& req) {
    if (children.empty()) return {1, 1};
    if (req.flags & REQ_RECOMPUTE) {
        scroll_x = scroll_y = 0;
        bar_pos = 0;
    }
    SizeRequest c{10000, 10000, req.flags & REQ_RECOMPUTE};
    children.front()->GetPreferredSize(c);
    child_size = {c.width + 4, c.height + 6};
    UpdateBars({req.width - padding.cx, req.height - padding.cy});
    // A bar lets an axis shrink to 1. A child of 300 x 40 offered 200 x 100 is stored as 304 x 46,
    // needs the horizontal bar and, with padding 4 x 4, reports 5 x 66.
    NativeSize out{hbar ? 1 : child_size.cx, vbar ? 1 : child_size.cy};
    out.cx += padding.cx;
    out.cy += padding.cy + kBarHeight;
    if (!hbar) {
        scroll_x = 0;
        bar_pos = 0;
    }
    if (vbar) out.cx += kBarWidth;
    return out;
}

void OScrolledWindow::on_hscroll(int code, int pos) {
    // The bar is a percentage of the range; a child no wider than the
    // window has no range to scroll through.
    const int width = std::max(0, range.cx);
    // However narrow the window, a step moves at least a pixel.
    const int line = std::max(1, client.cx / 4), page = std::max(1, client.cx);
    // Each step starts from the percentage, moves in pixels and is turned back into a percentage.
    // With a range of 400, a client width of 200 and the bar at 25, x is 100; a line right makes
    // it 150, stored as 38.
    int x = mul_div(code == SB_THUMBTRACK ? pos : bar_pos, width, 100);
    switch (code) {
    case SB_LINELEFT: x -= line; break;
    case SB_LINERIGHT: x += line; break;
    case SB_PAGELEFT: x -= page; break;
    case SB_PAGERIGHT: x += page; break;
    case SB_THUMBTRACK: break;
    default: return;
    }
    x = std::clamp(x, 0, width);
    scroll_x = x;
    bar_pos = width > 0 ? mul_div(x, 100, width) : 0;
    native().set_scroll_bar(wnd, hbar, bar_pos, 100);
    Layout();
}

void OScrolledWindow::on_paint(NativePainter& p) {
    const NativeSize s = native().client_size(wnd);
    Draw3DFrame(p, {0, 0, s.cx, s.cy}, false, PaintColorsOf(*this), 0xC0C0C0);
}
