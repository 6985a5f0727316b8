/*
 * Turns colours and font descriptions into small stable indexes: both caches search from the
 * front, append what they don't find and remove nothing, so an index stays valid once handed out.
 * Added colours also take the next palette number, which their display colour carries. The system
 * colours are a separate table in the shared item state, and the font text is read and written by
 * a matching pair of functions.
 */
#include "wingui/items/gdicache.h"

#include <cassert>

#include "wingui/items/item_state.h"
#include "wingui/items/resdata.h"

ColorCache::ColorCache() {
    entries = {
        {0x000000, 0x000000, BLACK_BRUSH}, {0x808080, 0x808080, GRAY_BRUSH},
        {0xC0C0C0, 0xC0C0C0, LTGRAY_BRUSH}, {0x404040, 0x404040, DKGRAY_BRUSH},
        {0xFFFFFF, 0xFFFFFF, WHITE_BRUSH}, {0xFFFFFF, 0xFFFFFF, NO_STOCK},
    };
    // Marks where added colours begin; AddedColors starts from it.
    fixed = static_cast<int>(entries.size());
}

int ColorCache::FindOrAdd(COLORREF c) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].color == c) return static_cast<int>(i);
    // The first added colour gets index 6 and palette number 0, so its display colour is
    // 0x01000000; the next gets 7 and 0x01000001.
    entries.push_back({c, PaletteIndex(next_palette++), NO_STOCK});
    return static_cast<int>(entries.size()) - 1;
}

COLORREF ColorCache::GetColor(int index) const { return GetBrush(index).display; }

// The reference points into a vector, so it must not be kept across a FindOrAdd, which can move
// the entries.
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
    // A number outside the table reads as 0, which is black, and setting one does nothing.
    if (index < 0 || index >= SYS_COLOR_COUNT) return 0;
    return item_state().sys_colors[static_cast<size_t>(index)];
}

void SetSysColor(int index, COLORREF color) {
    if (index < 0 || index >= SYS_COLOR_COUNT) return;
    item_state().sys_colors[static_cast<size_t>(index)] = color;
}

NativeFont ParseFontDescription(std::string_view d) {
    NativeFont f;
    const size_t dot = d.find('.');
    // With no dot the length is npos, so substr takes the whole text as the face.
    f.family = std::string(d.substr(0, dot));
    if (dot == std::string_view::npos) return f;
    // The size is read as every number of the profile is (blanks and a sign
    // allowed); the digits that follow are no style letters.
    const std::string_view rest = d.substr(dot + 1);
    const int points = LeadingInt(rest);
    if (points >= 1 && points <= 1000) f.points = points;
    // The loop runs over the digits too, and they fall to the default case: "Arial.10bi" gives 10
    // points, weight 700 and italic.
    for (char c : rest) {
        switch (c) {
        case 'i': f.italic = true; break;
        case 'b': f.weight = 700; break;
        case 's':
        case 'd': f.weight = 600; break;
        case 'u': f.underline = true; break;
        default: break;
        }
    }
    return f;
}

std::string font_description_format(const NativeFont& f) {
    std::string out = f.family + "." + std::to_string(f.points);
    if (f.weight == 700) out += "b";
    else if (f.weight == 600) out += "s";
    if (f.italic) out += "i";
    // Written so that a description read and written back keeps it.
    if (f.underline) out += "u";
    return out;
}

// An empty description finds this entry, so FindOrAdd returns 0 for it.
FontCache::FontCache() { entries.push_back({"", NativeFont{}}); }

int FontCache::FindOrAdd(std::string_view description) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].description == description) return static_cast<int>(i);
    entries.push_back({std::string(description), ParseFontDescription(description)});
    return static_cast<int>(entries.size()) - 1;
}

// As with brushes, the reference can go stale when FindOrAdd adds an entry.
const NativeFont& FontCache::GetFont(int index) const {
    assert(index >= 0 && index < Count());
    return entries[static_cast<size_t>(index)].font;
}
