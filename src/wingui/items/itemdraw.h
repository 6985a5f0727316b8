#pragma once
// What the items that paint themselves share: the colours an item paints
// with (its resolved resources, else the classic look) as the painter's
// colours, and the 3-D frame of raised and sunken boxes.

#include "platform/qt/native.h"
#include "wingui/items/gdicache.h"

class WinItem;

// A resource colour (red in the low byte) as the painter's 0xRRGGBB.
[[nodiscard]] constexpr NativeColor NativeColorOf(COLORREF c) {
    return static_cast<NativeColor>(RedOf(c)) << 16 | static_cast<NativeColor>(GreenOf(c)) << 8 |
           static_cast<NativeColor>(BlueOf(c));
}
// The colour of a colour-cache entry, as the painter's.
[[nodiscard]] NativeColor CacheColor(int index);

struct ItemPaintColors {
    NativeColor foreground = 0x000000;
    NativeColor background = 0xC0C0C0;
    NativeColor top_shadow = 0xFFFFFF;
    NativeColor bottom_shadow = 0x808080;
    bool has_background = false;   // the item's record sets one
};
// The colours of `item`'s resolved resources (else its nearest ancestor's);
// what a record leaves unset is the button face look.
[[nodiscard]] ItemPaintColors PaintColorsOf(const WinItem& item);

// A box of one-pixel edges: raised (light top and left) or sunken (dark
// top and left), its inside filled with `inside` unless it is negative.
void Draw3DFrame(NativePainter& p, const NativeRect& r, bool raised, const ItemPaintColors& c,
                 long long inside = -1);
