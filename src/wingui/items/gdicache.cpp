#include "wingui/items/gdicache.h"

#include <cassert>

#include "wingui/items/item_state.h"

ColorCache::ColorCache() {
    entries = {
        {0x000000, 0x000000, BLACK_BRUSH}, {0x808080, 0x808080, GRAY_BRUSH},
        {0xC0C0C0, 0xC0C0C0, LTGRAY_BRUSH}, {0x404040, 0x404040, DKGRAY_BRUSH},
        {0xFFFFFF, 0xFFFFFF, WHITE_BRUSH}, {0xFFFFFF, 0xFFFFFF, NO_STOCK},
    };
    fixed = static_cast<int>(entries.size());
}

int ColorCache::FindOrAdd(COLORREF c) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].color == c) return static_cast<int>(i);
    entries.push_back({c, PaletteIndex(next_palette++), NO_STOCK});
    return static_cast<int>(entries.size()) - 1;
}

COLORREF ColorCache::GetColor(int index) const { return GetBrush(index).display; }

const ColorRecord& ColorCache::GetBrush(int index) const {
    assert(index >= 0 && index < Count());
    return entries[static_cast<size_t>(index)];
}

COLORREF ColorCache::GetRGB(int index) const { return GetBrush(index).color; }

std::vector<COLORREF> ColorCache::AddedColors() const {
    std::vector<COLORREF> out;
    for (size_t i = static_cast<size_t>(fixed); i < entries.size(); ++i) out.push_back(entries[i].color);
    return out;
}

COLORREF GetSysColor(int index) {
    if (index < 0 || index >= SYS_COLOR_COUNT) return 0;
    return item_state().sys_colors[static_cast<size_t>(index)];
}

void SetSysColor(int index, COLORREF color) {
    if (index < 0 || index >= SYS_COLOR_COUNT) return;
    item_state().sys_colors[static_cast<size_t>(index)] = color;
}
