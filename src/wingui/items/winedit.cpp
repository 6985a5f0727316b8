/*
 * Builds a text field and computes its preferred size from its window's font, fill width and
 * visible lines.
 */
#include "wingui/items/winedit.h"

#include "wingui/items/manager.h"

namespace {

constexpr int kScrollBarSize = 16;

}  // namespace

OWinEdit::OWinEdit(OManager* parent, std::uint32_t edit_style, int control_id_given, std::uint32_t add_flags) {
    Construct(parent, edit_style, control_id_given, add_flags);
}

NativeSize OWinEdit::ComputePreferredSize(const SizeRequest& req) {
    (void)req;
    // With a "0" 7 wide, fill width 20 and padding 4, the width is 144, or 168 with border and
    // vertical bar.
    NativeSize s{native().text_extent(wnd, "0").cx * fill_width + padding.cx,
                 native().line_height(wnd) * visible_lines + 6 + padding.cy};
    if (style & WS_BORDER) s.cx += 8, s.cy += 8;
    if (style & WS_VSCROLL) s.cx += kScrollBarSize;
    if (style & WS_HSCROLL) s.cy += kScrollBarSize;
    return s;
}
