#pragma once
// The colour cache: every colour a resource record uses is entered once and
// named by its index from then on; records keep only indexes.  The first
// six entries are fixed (black, the three greys, white twice); a colour
// added later is also an entry of the frames' palettes, and its display
// colour names that palette entry.
//
// Brushes are not made here: an entry says which brush paints it (a stock
// brush, or a solid one of its colour), and the toolkit layer paints with
// that.
//
// The font cache does the same for fonts: every font description in use
// (the text form the font settings store, "Courier New.9", "Arial.10bi")
// is entered once with the font it describes, and records keep its index.
// Entry 0 is the application's own font, so a record that asks for a font
// no setting gave it gets that one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/native.h"

using COLORREF = std::uint32_t;

// red | green << 8 | blue << 16, as the resource values are written.
[[nodiscard]] constexpr COLORREF RgbColor(int red, int green, int blue) {
    return static_cast<COLORREF>(red & 0xFF) | static_cast<COLORREF>(green & 0xFF) << 8 |
           static_cast<COLORREF>(blue & 0xFF) << 16;
}
[[nodiscard]] constexpr int RedOf(COLORREF c) { return static_cast<int>(c & 0xFF); }
[[nodiscard]] constexpr int GreenOf(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
[[nodiscard]] constexpr int BlueOf(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }
// The display colour of the n-th colour added after start-up: entry n of a
// frame's palette.
[[nodiscard]] constexpr COLORREF PaletteIndex(int n) { return 0x01000000u + static_cast<COLORREF>(n); }

// Stock brushes of the fixed entries; NO_STOCK for a brush of the entry's
// own colour.
inline constexpr int NO_STOCK = -1;
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;

struct ColorRecord {
    COLORREF color = 0;     // the colour as given
    COLORREF display = 0;   // what text and background colours are set to
    int stock = NO_STOCK;   // the stock brush that paints it, or NO_STOCK
};

class ColorCache {
public:
    // The six fixed entries (what the start-up's cache initialisation makes).
    ColorCache();

    // The index of the first entry of colour `c`; a new entry (its display
    // colour the next palette index) when there is none.
    int FindOrAdd(COLORREF c);
    // The display colour of an entry; the brush that paints it.  An index
    // outside the cache is a bug.
    [[nodiscard]] COLORREF GetColor(int index) const;
    [[nodiscard]] const ColorRecord& GetBrush(int index) const;
    // The colour itself (what a toolkit paints where the display colour
    // names a palette entry).
    [[nodiscard]] COLORREF GetRGB(int index) const;
    // The colours added after the fixed entries, in cache order: the
    // contents of every frame's palette.
    [[nodiscard]] std::vector<COLORREF> AddedColors() const;
    [[nodiscard]] int Count() const { return static_cast<int>(entries.size()); }

    std::vector<ColorRecord> entries;
    int next_palette = 0;   // palette index of the next added colour
    int fixed = 0;          // number of fixed entries
};

// System colours (the numbers the resources name with "std ...").  The
// toolkit layer sets them from the desktop's palette at start-up and after
// every change; until then they are the classic ones.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int SYS_COLOR_COUNT = 32;

[[nodiscard]] COLORREF GetSysColor(int index);
void SetSysColor(int index, COLORREF color);

// A font description: the face name, then "." and the size in points,
// then style letters: "i" italic, "b" bold, "s" or "d" semi-bold (a later
// one of these wins), "u" underline; other characters are ignored.  Without
// a "." the whole text is the face and the size is the default one; a size
// outside 1..1000 points is the default one too.  An empty description is
// the application's font.
[[nodiscard]] NativeFont ParseFontDescription(std::string_view description);
// The description of a font: face "." points, then "b" (weight 700) or
// "s" (600), "i", "u".  Other weights are not written.
[[nodiscard]] std::string font_description_format(const NativeFont& font);

struct FontRecord {
    std::string description;   // as given
    NativeFont font;           // what it describes
};

class FontCache {
public:
    // Entry 0: the application's font (the empty description).
    FontCache();

    // The index of the entry of exactly this description (case counts); a
    // new entry when there is none.  Entries are never removed.
    int FindOrAdd(std::string_view description);
    // The font of an entry; an index outside the cache is a bug.
    [[nodiscard]] const NativeFont& GetFont(int index) const;
    [[nodiscard]] int Count() const { return static_cast<int>(entries.size()); }

    std::vector<FontRecord> entries;
};
