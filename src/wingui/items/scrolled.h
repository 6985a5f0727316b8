#pragma once
// The scrolled window: a viewport with a horizontal scroll bar over one
// wide child (its child 0), such as a row of attachment icons.  The bar
// runs over 0..100, a percentage of how far the child can move; there is
// no vertical scrolling.

#include "wingui/items/manager.h"

class OScrolledWindow : public OManager {
public:
    // Takes the next item id, resolves class Frame, joins `parent` with
    // `add_flags` and makes its window.
    OScrolledWindow(OManager* parent_manager, std::uint32_t add_flags);

    void Layout() override;
    NativeSize ComputePreferredSize(const SizeRequest& req) override;
    // Decides the bars for a viewport of `viewport`.
    void UpdateBars(NativeSize viewport);

    void on_hscroll(int code, int pos) override;
    void on_paint(NativePainter& p) override;

    // The height the horizontal bar takes (what the preferred height
    // always leaves for it) and the width of a vertical one.
    static constexpr int kBarHeight = 16;
    static constexpr int kBarWidth = 16;

    NativeSize child_size;     // the child's preferred size plus the 4 x 6 border
    NativeSize client;         // of the last layout
    NativeSize range;          // child size - client size
    bool hbar = false, vbar = false;
    int scroll_x = 0, scroll_y = 0;
    bool force_hbar = false, force_vbar = false;
    int bar_pos = 0;           // the bar's position, 0..100
};
