#pragma once
// Item resources: the look of every item (colours, font, 3-D shadow
// thickness, label text, icon and menu names, a few boolean styles, key
// bindings of text fields) read from the profile section [ResourceData],
// one entry per line of the form name.key=value, where the name is one
// fixed item (an item id) or a resource class (a kind of item).
//
// Two tables hold records: the resource data (what the profile said, by
// item id and by class id) and the resolved records (by item id).  An
// item's record is resolved once from three layers, later layers winning
// value by value: its parent item's record (without its text: labels are
// never inherited), its class chain from the root class down, and its own
// entry.  Records are shared between tables until a layer writes into one
// (copy on write).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wingui/items/gdicache.h"
#include "wingui/items/keybind.h"

// Which values a record sets.
inline constexpr std::uint32_t IR_ROWS = 0x1;
inline constexpr std::uint32_t IR_COLUMNS = 0x2;
inline constexpr std::uint32_t IR_FOREGROUND = 0x4;
inline constexpr std::uint32_t IR_BACKGROUND = 0x8;
inline constexpr std::uint32_t IR_FONT = 0x10;
inline constexpr std::uint32_t IR_ICON = 0x20;
inline constexpr std::uint32_t IR_BINDINGS = 0x40;
inline constexpr std::uint32_t IR_MENU = 0x80;
inline constexpr std::uint32_t IR_SHADOW = 0x100;
inline constexpr std::uint32_t IR_MODAL = 0x200;
inline constexpr std::uint32_t IR_TEXT = 0x400;
inline constexpr std::uint32_t IR_SYS_FOREGROUND = 0x800;
inline constexpr std::uint32_t IR_SYS_BACKGROUND = 0x1000;
inline constexpr std::uint32_t IR_VERTICAL = 0x2000;
inline constexpr std::uint32_t IR_USE_SASHES = 0x4000;
inline constexpr std::uint32_t IR_GREYED = 0x8000;

// Style bits (the value of each boolean key).
inline constexpr std::uint32_t IS_MODAL = 0x1;
inline constexpr std::uint32_t IS_VERTICAL = 0x2;
inline constexpr std::uint32_t IS_USE_SASHES = 0x4;
inline constexpr std::uint32_t IS_GREYED = 0x8;

struct ItemResources {
    ItemResources() = default;
    // A copy has its own key table.
    ItemResources(const ItemResources& other);
    ItemResources& operator=(const ItemResources&) = delete;

    [[nodiscard]] bool HasText() const { return (mask & IR_TEXT) != 0; }
    // A "font" key counts only once a font setting gave the record its
    // font: before that the index names no font anyone chose.
    [[nodiscard]] bool HasFont() const { return (mask & IR_FONT) && font_assigned; }
    [[nodiscard]] bool HasMenu() const { return (mask & IR_MENU) != 0; }
    [[nodiscard]] bool HasForeground() const { return (mask & IR_FOREGROUND) != 0; }
    [[nodiscard]] bool HasBackground() const { return (mask & IR_BACKGROUND) != 0; }
    // A style counts only where its value was given.
    [[nodiscard]] bool IsGreyed() const { return (mask & IR_GREYED) && (style & IS_GREYED); }
    [[nodiscard]] bool IsModal() const { return (mask & IR_MODAL) && (style & IS_MODAL); }
    [[nodiscard]] bool IsVertical() const { return (mask & IR_VERTICAL) && (style & IS_VERTICAL); }
    [[nodiscard]] bool UsesSashes() const { return (mask & IR_USE_SASHES) && (style & IS_USE_SASHES); }

    // The top and bottom shadows of 3-D drawing, from the background.
    void ComputeShadowColors();
    // Enters the record's colours into the cache and keeps their indexes.
    void EnterColors(ColorCache& cache);

    std::uint32_t mask = 0;
    int rows = 0;
    int columns = 0;
    int shadow_thickness = 2;
    int fg_sys = 0;          // the system colour numbers (IR_SYS_...)
    int bg_sys = 0;
    std::uint32_t style = 0;
    std::string icon;
    std::string menu;
    std::string text;
    int fg_index = 0;        // colour cache indexes, set by EnterColors
    int bg_index = 0;
    int top_index = 0;
    int bottom_index = 0;
    COLORREF foreground = 0;
    COLORREF background = 0;
    COLORREF top_shadow = 0;     // the light edge
    COLORREF bottom_shadow = 0;  // the dark edge
    int font_index = 0;          // font cache index (the font settings set it)
    bool font_assigned = false;  // a font setting set font_index
    std::unique_ptr<KeyBindingTable> bindings;
};
using ItemResourcesPtr = std::shared_ptr<ItemResources>;

// (red + green + blue) / 3.
[[nodiscard]] int ColorBrightness(COLORREF c);
// `percent` of `other` mixed into `base`, channel by channel.
[[nodiscard]] COLORREF ColorMix(COLORREF base, COLORREF other, int percent);

// A sparse table id -> record, covering first..last; it grows upward only,
// and ids below the first are never stored.
class ItemResourceTable {
public:
    [[nodiscard]] ItemResources* Get(int id) const;
    [[nodiscard]] ItemResourcesPtr GetShared(int id) const;
    // The stored record, else a new empty one stored at the id; null for
    // an id below the first.
    ItemResources* GetOrCreate(int id);
    // Stores (shares) the record; nothing for null or an id below the first.
    void Store(int id, ItemResourcesPtr record);
    // Empties the slot (the record goes when no table holds it).
    void Release(int id);
    // Resolves the record of `item_id` from the parent's resolved record,
    // the class chain and the item's own entry in `data`, and stores it;
    // nothing when the id already has one.
    void Resolve(int item_id, int parent_id, int resource_class, const ItemResourceTable& data);
    // Reads every named system colour again (with its shadows and colour
    // indexes); records without one are left as they are.
    void ReloadSystemColors(ColorCache& cache);

    [[nodiscard]] int First() const { return first_; }
    [[nodiscard]] int Last() const { return first_ + static_cast<int>(slots_.size()) - 1; }

private:
    void Grow(int id);
    int first_ = 1;
    std::vector<ItemResourcesPtr> slots_ = std::vector<ItemResourcesPtr>(1);
};

// Copies into `target` every value `source` sets (copying a target that is
// shared first); a null target becomes the source itself.
void OverlayResources(ItemResourcesPtr& target, const ItemResourcesPtr& source);

// The id of a resource name (an item's or a class's, exact); -1 when none.
[[nodiscard]] int LookupResourceName(std::string_view name);

// Applies one line of [ResourceData] (name.key=value) to the resource data
// of the layer's state.  Lines without '.' or '=', or with an unknown name,
// are ignored; an unknown key still makes an (empty) record for the name.
void ApplyResourceDataEntry(std::string_view entry);

// The colour of a resource value: "std window_text", "std window", "std
// button_face", "std button_text" (a system colour, its number in `sys`),
// else a triple "red green blue", each channel limited to 0..255, missing
// ones 0.
[[nodiscard]] COLORREF ParseColorValue(std::string_view value, int* sys);
// The triple "red green blue" alone.
[[nodiscard]] COLORREF ParseRgbTriple(std::string_view value);
// The leading integer of a value (0 when none; saturated at the int range).
[[nodiscard]] int LeadingInt(std::string_view value);

// A frame's palette: the colours added to the colour cache, realised when
// it paints.  The toolkit layer makes its palette of `colors`.
struct FramePalette {
    int count = 0;      // colours in the palette
    int version = -1;   // the palette version it last realised
    std::vector<COLORREF> colors;
};
// Brings the holder up to the cache; false when there was nothing to do
// (no added colours, or the holder is current).
bool RealizeFramePalette(FramePalette& holder);
void BumpPaletteVersion();
