/*
 * Turns text entries into records of looks, layers those records into one per item, and keeps
 * their colours and a frame's palette in step with the system. ApplyResourceDataEntry writes into
 * the resource data held in item_state(); Resolve then reads that table and stores its result in
 * the table it is called on. The mask drives the layering: OverlayResources copies a value where
 * the source's bit is set, so a field without its bit is just a default. Parents must be resolved
 * before their children, since Resolve takes the parent's record from its own table. Colours and
 * their cache indexes are separate steps, joined by EnterColors.
 */
#include "wingui/items/resdata.h"

#include <array>
#include <climits>
#include <unordered_map>

#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"

// Written out because the unique_ptr member rules out a default copy. A field added to the struct
// must be added here too, else copies made by OverlayResources and Resolve hold its default.
ItemResources::ItemResources(const ItemResources& o)
    : mask(o.mask), rows(o.rows), columns(o.columns), shadow_thickness(o.shadow_thickness), fg_sys(o.fg_sys),
      bg_sys(o.bg_sys), style(o.style), icon(o.icon), menu(o.menu), text(o.text), fg_index(o.fg_index),
      bg_index(o.bg_index), top_index(o.top_index), bottom_index(o.bottom_index), foreground(o.foreground),
      background(o.background), top_shadow(o.top_shadow), bottom_shadow(o.bottom_shadow), font_index(o.font_index),
      font_assigned(o.font_assigned),
      bindings(o.bindings ? std::make_unique<KeyBindingTable>(*o.bindings) : nullptr) {}

int ColorBrightness(COLORREF c) { return (RedOf(c) + GreenOf(c) + BlueOf(c)) / 3; }

// Integer arithmetic, rounded toward zero: 20 percent of black in a channel of 200 gives (20 * 0 +
// 80 * 200) / 100 = 160.
COLORREF ColorMix(COLORREF base, COLORREF other, int percent) {
    auto mix = [&](int b, int o) { return (percent * o + (100 - percent) * b) / 100; };
    return RgbColor(mix(RedOf(base), RedOf(other)), mix(GreenOf(base), GreenOf(other)),
                    mix(BlueOf(base), BlueOf(other)));
}

// Depends on background alone, so it must run after each change of it and before EnterColors,
// which enters the results in the cache.
void ItemResources::ComputeShadowColors() {
    constexpr COLORREF white = 0xFFFFFF, black = 0;
    const COLORREF b = background;
    if (b == white) {
        top_shadow = 0xC0C0C0;
        bottom_shadow = 0x808080;
    } else if (b == 0x808080) {
        top_shadow = white;
        bottom_shadow = 0x404040;
    } else if (b == 0xC0C0C0) {
        top_shadow = white;
        bottom_shadow = 0x808080;
    } else {
        const int l = ColorBrightness(b);
        // Near white there is little room for a lighter edge, so both shadows are darker than the
        // background; near black both are lighter. In either case the top one stays the lighter of
        // the two.
        if (l > 197) {
            top_shadow = ColorMix(b, black, 20);
            bottom_shadow = ColorMix(b, black, 45);
        } else if (l < 70) {
            bottom_shadow = ColorMix(b, white, 30);
            top_shadow = ColorMix(b, white, 50);
        } else {
            // The shares slide with the brightness. For 128 the top takes 40 + 15 = 55 percent
            // white and the bottom 60 - 12 = 48 percent black, as the division drops the fraction.
            top_shadow = ColorMix(b, white, 40 + (30 * l) / 255);
            bottom_shadow = ColorMix(b, black, 60 + (-25 * l) / 255);
        }
    }
}

void ItemResources::EnterColors(ColorCache& cache) {
    if (mask & IR_FOREGROUND) fg_index = cache.FindOrAdd(foreground);
    // The shadows are derived from the background, so their indexes are entered under its bit.
    if (mask & IR_BACKGROUND) {
        bg_index = cache.FindOrAdd(background);
        top_index = cache.FindOrAdd(top_shadow);
        bottom_index = cache.FindOrAdd(bottom_shadow);
    }
}

// --- the tables -------------------------------------------------------------

ItemResources* ItemResourceTable::Get(int id) const { return GetShared(id).get(); }

// An id outside the table gives null, just as an empty slot does. The pointer returned counts as
// an owner, which OverlayResources relies on to see that a record is shared.
ItemResourcesPtr ItemResourceTable::GetShared(int id) const {
    if (id < first_ || id > Last()) return nullptr;
    return slots_[static_cast<size_t>(id - first_)];
}

// New slots are null. With first_ at 1, id 5 makes five slots and Last() becomes 5. Callers reject
// ids below first_ beforehand, because the index they compute next would wrap.
void ItemResourceTable::Grow(int id) {
    if (id > Last()) slots_.resize(static_cast<size_t>(id - first_) + 1);
}

// The table keeps ownership. Growing moves the slots but not the records, so the pointer survives
// it. The record may be shared with another table, and a write through the pointer is then seen
// there too.
ItemResources* ItemResourceTable::GetOrCreate(int id) {
    if (id < first_) return nullptr;
    Grow(id);
    ItemResourcesPtr& slot = slots_[static_cast<size_t>(id - first_)];
    if (!slot) slot = std::make_shared<ItemResources>();
    return slot.get();
}

void ItemResourceTable::Store(int id, ItemResourcesPtr record) {
    if (!record || id < first_) return;
    Grow(id);
    slots_[static_cast<size_t>(id - first_)] = std::move(record);
}

// Afterwards Resolve can build a record for this id again; while the slot is filled it returns at
// once.
void ItemResourceTable::Release(int id) {
    if (id >= first_ && id <= Last()) slots_[static_cast<size_t>(id - first_)].reset();
}

void OverlayResources(ItemResourcesPtr& target, const ItemResourcesPtr& source) {
    if (!source) return;
    if (!target) {
        target = source;
        return;
    }
    // Leaving before the copy below keeps the target shared when there is nothing to write.
    if (source->mask == 0) return;
    // Another owner (a table, another item) still reads the target.
    if (target.use_count() > 1) target = std::make_shared<ItemResources>(*target);
    // Bound after the copy above, so that the writes go to the new record and not to the one
    // others hold.
    ItemResources& t = *target;
    const ItemResources& s = *source;
    const std::uint32_t m = s.mask;
    if (m & IR_ROWS) t.rows = s.rows;
    if (m & IR_COLUMNS) t.columns = s.columns;
    // A colour given by a later layer replaces the earlier one whole: an
    // RGB value over a system colour must not be re-read as the system
    // colour at the next change, so the system bit follows the source.
    if (m & IR_FOREGROUND) {
        t.foreground = s.foreground;
        t.fg_index = s.fg_index;
        t.fg_sys = s.fg_sys;
        t.mask = (t.mask & ~IR_SYS_FOREGROUND) | (m & IR_SYS_FOREGROUND);
    }
    if (m & IR_BACKGROUND) {
        t.background = s.background;
        t.bg_index = s.bg_index;
        t.top_shadow = s.top_shadow;
        t.top_index = s.top_index;
        t.bottom_shadow = s.bottom_shadow;
        t.bottom_index = s.bottom_index;
        t.bg_sys = s.bg_sys;
        t.mask = (t.mask & ~IR_SYS_BACKGROUND) | (m & IR_SYS_BACKGROUND);
    }
    if (m & IR_FONT) {
        t.font_index = s.font_index;
        t.font_assigned = s.font_assigned;
    }
    // Bindings are merged into the target's table, not replaced as the other values are. The copy
    // has a table of its own, so the merge leaves the former record's bindings alone.
    if ((m & IR_BINDINGS) && s.bindings) {
        if (!t.bindings) t.bindings = std::make_unique<KeyBindingTable>();
        t.bindings->Merge(*s.bindings);
    }
    if (m & IR_ICON) t.icon = s.icon;
    if (m & IR_MENU) t.menu = s.menu;
    if (m & IR_SHADOW) t.shadow_thickness = s.shadow_thickness;
    // Copies the value of a style, on or off, so greyed=false in a later layer clears a
    // greyed=true from an earlier one; a style the source does not mention is kept.
    auto style_bit = [&](std::uint32_t mbit, std::uint32_t sbit) {
        if (m & mbit) t.style = (t.style & ~sbit) | (s.style & sbit);
    };
    style_bit(IR_MODAL, IS_MODAL);
    style_bit(IR_GREYED, IS_GREYED);
    style_bit(IR_VERTICAL, IS_VERTICAL);
    style_bit(IR_USE_SASHES, IS_USE_SASHES);
    if (m & IR_TEXT) t.text = s.text;
    // The system bits were settled with their colours above, so they are left out here.
    t.mask |= m & ~(IR_SYS_FOREGROUND | IR_SYS_BACKGROUND);
}

// For example, a parent with columns 20 and a text, a class with columns 30 and an own entry with
// rows 2 give columns 30, rows 2 and no text from the parent. If no layer has a record, nothing is
// stored and a later call tries again.
void ItemResourceTable::Resolve(int item_id, int parent_id, int resource_class, const ItemResourceTable& data) {
    if (Get(item_id)) return;
    ItemResourcesPtr target;
    if (parent_id != -1) {
        ItemResourcesPtr p = GetShared(parent_id);
        // The text is removed from a copy, as the parent still needs its own. A parent without
        // text is shared as it is, and the first layer that sets a value makes the copy.
        if (p && p->HasText()) {
            target = std::make_shared<ItemResources>(*p);
            target->text.clear();
            target->mask &= ~IR_TEXT;
        } else {
            target = std::move(p);
        }
    }
    if (resource_class != -1 && resource_class != 0) {
        std::vector<int> chain;   // the class first, its root last
        // The size limit ends the walk even if the parent links form a loop.
        for (int c = resource_class; c != 0 && chain.size() <= ITEM_ID_LAST_CLASS - ITEM_ID_FIRST_CLASS;
             c = ClassParent(c))
            chain.push_back(c);
        // Walked backwards so that the root is laid first and the item's own class overrides it.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) OverlayResources(target, data.GetShared(*it));
    }
    // Ids from ITEM_ID_FIRST_CLASS up belong to classes, so they get no entry of their own here.
    if (item_id < ITEM_ID_FIRST_CLASS) OverlayResources(target, data.GetShared(item_id));
    Store(item_id, std::move(target));
}

void ItemResourceTable::ReloadSystemColors(ColorCache& cache) {
    for (const ItemResourcesPtr& r : slots_) {
        if (!r || !(r->mask & (IR_SYS_FOREGROUND | IR_SYS_BACKGROUND))) continue;
        if (r->mask & IR_SYS_BACKGROUND) {
            r->background = GetSysColor(r->bg_sys);
            r->ComputeShadowColors();
        }
        if (r->mask & IR_SYS_FOREGROUND) r->foreground = GetSysColor(r->fg_sys);
        // Comes last, so that the indexes match the colours just read. A record held in several
        // slots is simply refreshed again with the same result.
        r->EnterColors(cache);
    }
}

// --- names and entries ------------------------------------------------------

int LookupResourceName(std::string_view name) {
    // Built at the first call. The keys are views into the name table, which must outlive the map;
    // for a repeated name the first id stays.
    static const std::unordered_map<std::string_view, int> by_name = [] {
        std::unordered_map<std::string_view, int> m;
        for (const ItemName* n = ItemNamesBegin(); n != ItemNamesEnd(); ++n) m.emplace(n->name, n->id);
        return m;
    }();
    auto it = by_name.find(name);
    return it == by_name.end() ? -1 : it->second;
}

static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Text after the digits is ignored: "12abc" gives 12 and "abc" gives 0.
int LeadingInt(std::string_view v) {
    size_t i = 0;
    while (i < v.size() && is_space(v[i])) ++i;
    bool neg = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) neg = v[i++] == '-';
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + (v[i] - '0');
        // Stopping one above INT_MAX keeps the sum from overflowing and still lets a negative
        // value reach INT_MIN.
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (neg) return static_cast<int>(-n);
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// One "%d" of the triple, limited to 0..255 (a "300" is full red, not a
// dark one, and "-1" none): whitespace, a sign, digits.  False (and `v`
// unchanged) when no number stands there.
static bool read_channel(std::string_view& v, int& out) {
    size_t i = 0;
    while (i < v.size() && is_space(v[i])) ++i;
    bool neg = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) neg = v[i++] == '-';
    // Marks where digits must begin, so that spaces or a sign alone do not pass as a number.
    const size_t digits = i;
    int n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = std::min(255, n * 10 + (v[i] - '0'));
    if (i == digits) return false;
    out = neg ? 0 : n;
    // Moves the view past the number, so the next call reads the next channel.
    v.remove_prefix(i);
    return true;
}

COLORREF ParseColorValue(std::string_view value, int* sys) {
    static constexpr std::pair<std::string_view, int> kSystem[] = {
        {"window_text", COLOR_WINDOWTEXT},
        {"window", COLOR_WINDOW},
        {"button_face", COLOR_BTNFACE},
        {"button_text", COLOR_BTNTEXT},
    };
    *sys = 0;
    // An unknown name after "std " falls through to the triple, finds no number and gives black.
    // The four system numbers are not 0, so 0 in sys can mean a plain colour.
    if (value.starts_with("std ")) {
        std::string_view rest = value.substr(4);
        for (const auto& [name, index] : kSystem) {
            if (rest == name) {
                *sys = index;
                return GetSysColor(index);
            }
        }
    }
    return ParseRgbTriple(value);
}

COLORREF ParseRgbTriple(std::string_view value) {
    std::array<int, 3> rgb{0, 0, 0};
    // The first channel that fails ends the reading: "10 20" gives 10, 20, 0, and "10,20,30" gives
    // 10, 0, 0 because a comma is not skipped.
    for (int& c : rgb)
        if (!read_channel(value, c)) break;
    return RgbColor(rgb[0], rgb[1], rgb[2]);
}

// Setting bit 0x20 folds capitals to small letters, so "TRUE" matches; the length must be exactly
// four, so a space beside the word makes it false.
static bool equals_true(std::string_view v) {
    if (v.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if ((v[i] | 0x20) != "true"[i]) return false;
    return true;
}

void ApplyResourceDataEntry(std::string_view entry) {
    const size_t dot = entry.find('.');
    if (dot == std::string_view::npos) return;
    const int id = LookupResourceName(entry.substr(0, dot));
    if (id < 0) return;
    std::string_view rest = entry.substr(dot + 1);
    // The first '=' after the first '.' ends the key, so a value may itself contain both
    // characters.
    const size_t eq = rest.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view key = rest.substr(0, eq);
    const std::string_view value = rest.substr(eq + 1);

    ItemState& st = item_state();
    ItemResources* r = st.resource_data.GetOrCreate(id);
    if (!r) return;
    const int number = LeadingInt(value);
    // Matches by prefix and case, so further characters after the keyword are accepted: the key
    // "rows " counts as rows. A given n shortens the keyword, 9 leaving "foregroun" or
    // "backgroun".
    auto is = [&](std::string_view keyword, size_t n = 0) {
        return key.starts_with(keyword.substr(0, n ? n : keyword.size()));
    };
    auto boolean = [&](std::uint32_t mbit, std::uint32_t sbit) {
        // The mask bit is set for false as well, which lets an entry turn off an inherited style.
        r->mask |= mbit;
        r->style = equals_true(value) ? (r->style | sbit) : (r->style & ~sbit);
    };

    if (is("rows")) {
        r->rows = number;
        r->mask |= IR_ROWS;
    } else if (is("columns")) {
        r->columns = number;
        r->mask |= IR_COLUMNS;
    } else if (is("shadowthickness")) {
        r->shadow_thickness = number;
        r->mask |= IR_SHADOW;
    } else if (is("foreground", 9)) {
        int sys = 0;
        r->foreground = ParseColorValue(value, &sys);
        r->fg_sys = sys;
        r->mask = (r->mask & ~IR_SYS_FOREGROUND) | IR_FOREGROUND | (sys ? IR_SYS_FOREGROUND : 0);
    } else if (is("background", 9)) {
        int sys = 0;
        r->background = ParseColorValue(value, &sys);
        r->bg_sys = sys;
        r->mask = (r->mask & ~IR_SYS_BACKGROUND) | IR_BACKGROUND | (sys ? IR_SYS_BACKGROUND : 0);
        // Must follow the new background; the cache indexes are not touched here.
        r->ComputeShadowColors();
    } else if (is("font")) {
        r->mask |= IR_FONT;
    } else if (is("icon")) {
        r->icon = std::string(value);
        r->mask |= IR_ICON;
    } else if (is("menu")) {
        r->menu = std::string(value);
        r->mask |= IR_MENU;
    } else if (is("text")) {
        r->text = std::string(value);
        r->mask |= IR_TEXT;
    } else if (is("modal")) {
        boolean(IR_MODAL, IS_MODAL);
    } else if (is("vertical")) {
        boolean(IR_VERTICAL, IS_VERTICAL);
    } else if (is("use_sashes")) {
        boolean(IR_USE_SASHES, IS_USE_SASHES);
    } else if (is("greyed")) {
        boolean(IR_GREYED, IS_GREYED);
    } else if (is("therm_color")) {
        // Goes to the shared state whatever name the entry has, so the last such entry wins, and
        // the record's mask is unchanged.
        st.therm_color = ParseRgbTriple(value);
    } else if (is("bind")) {
        // The key description starts after the parenthesis. It is parsed before a table is made,
        // so a malformed entry leaves the bindings as they were.
        const size_t paren = key.find('(');
        if (paren == std::string_view::npos) return;
        const std::optional<KeySpec> key_desc = ParseKeySpec(key.substr(paren + 1));
        if (!key_desc) return;
        if (!r->bindings) r->bindings = std::make_unique<KeyBindingTable>();
        r->bindings->Add(TextActionIndex(value), key_desc->key, key_desc->modifiers);
        r->mask |= IR_BINDINGS;
    }
}

// --- palettes ---------------------------------------------------------------

bool RealizeFramePalette(FramePalette& holder) {
    ItemState& st = item_state();
    const int added = st.colors.Count() - st.colors.fixed;
    if (added <= 0) return false;
    if (holder.count == added && holder.version == st.palette_version) return false;
    // The colours are copied again only when their number differs. With 3 colours held and a newer
    // version, the list stays, the version is updated and the result is true; the next call
    // returns false.
    if (holder.count != added) {
        holder.colors = st.colors.AddedColors();
        holder.count = added;
    }
    holder.version = st.palette_version;
    return true;
}

// Makes RealizeFramePalette report work again for holders that were current, even with the same
// number of colours.
void BumpPaletteVersion() { ++item_state().palette_version; }
