// [ResourceData] entries from a hostile profile.
//
// Input: lines (one per line end), each applied as one entry.
//
// Checked, per line, against a reading of the same line written apart
// from the program's (name before the first '.', key up to the first '='
// after it, the value behind): what the entry set is what the line says
// (rows and columns the leading integer, a colour its triple limited to 0..255 or
// its system colour, a text, icon or menu the value, a boolean "true"
// ignoring case, a binding its action under its key); a line the reading
// rejects leaves the tables as they were; nothing grows without bound (the
// table ends at the last class, a record holds one binding per key and
// modifiers, no text is longer than its line).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "wingui/items/item_state.h"
#include "wingui/items/itemnames.h"
#include "wingui/items/resdata.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

int id_of(std::string_view name) {
    for (const ItemName* n = ItemNamesBegin(); n != ItemNamesEnd(); ++n)
        if (n->name == name) return n->id;
    return -1;
}

// The leading integer as strtoll reads it, clamped to int.
int leading(const std::string& v) {
    errno = 0;
    long long n = std::strtoll(v.c_str(), nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

// Up to three "%d" with optional blanks between, each limited to 0..255:
// a negative one is 0, and past three significant digits it is 255.
COLORREF triple(std::string_view v) {
    int ch[3] = {0, 0, 0};
    size_t i = 0;
    for (int& c : ch) {
        while (i < v.size() && std::isspace(static_cast<unsigned char>(v[i]))) ++i;
        bool neg = false;
        if (i < v.size() && (v[i] == '-' || v[i] == '+')) neg = v[i++] == '-';
        const size_t from = i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
        if (i == from) break;
        std::string_view digits = v.substr(from, i - from);
        while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
        const long long n = digits.size() > 3 ? 255 : std::min(255LL, std::stoll(std::string(digits)));
        c = static_cast<int>(neg ? 0 : n);
    }
    return static_cast<COLORREF>(ch[0]) | static_cast<COLORREF>(ch[1]) << 8 | static_cast<COLORREF>(ch[2]) << 16;
}

std::optional<int> system_colour(std::string_view v) {
    if (v == "std window_text") return COLOR_WINDOWTEXT;
    if (v == "std window") return COLOR_WINDOW;
    if (v == "std button_face") return COLOR_BTNFACE;
    if (v == "std button_text") return COLOR_BTNTEXT;
    return std::nullopt;
}

bool is_true(std::string_view v) {
    if (v.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(v[i])) != "true"[i]) return false;
    return true;
}

void check_colour(const ItemResources& r, std::string_view value, bool fore) {
    const COLORREF got = fore ? r.foreground : r.background;
    const std::uint32_t sys_bit = fore ? IR_SYS_FOREGROUND : IR_SYS_BACKGROUND;
    check(r.mask & (fore ? IR_FOREGROUND : IR_BACKGROUND));
    if (std::optional<int> s = system_colour(value)) {
        check(got == GetSysColor(*s));
        check((r.mask & sys_bit) && (fore ? r.fg_sys : r.bg_sys) == *s);
    } else {
        check(got == triple(value));
        check(!(r.mask & sys_bit));
    }
}

void check_binding(const ItemResources& r, std::string_view key, std::string_view value) {
    const size_t paren = key.find('(');
    if (paren == std::string_view::npos) return;
    std::string_view key_desc = key.substr(paren + 1);
    unsigned mods = 0;
    for (bool more = true; more;) {
        more = false;
        for (auto [prefix, bit] : {std::pair<std::string_view, unsigned>{"ctrl+", KB_CTRL}, {"shift+", KB_SHIFT},
                                   {"alt+", KB_ALT}}) {
            if (key_desc.substr(0, prefix.size()) == prefix) {
                key_desc.remove_prefix(prefix.size());
                mods |= bit;
                more = true;
            }
        }
    }
    if (key_desc.empty()) return;
    check(r.bindings != nullptr && (r.mask & IR_BINDINGS));
    const int key_char = static_cast<unsigned char>(key_desc[0]) & 0x1F;
    const TextKeyBinding* b = r.bindings->Lookup(static_cast<char32_t>(key_char), mods);
    const int action = TextActionIndex(value);
    if (action >= TA_DEFAULT) check(b == nullptr);
    else check(b != nullptr && b->action == action);
}

void check_line(std::string_view line) {
    ItemState& st = item_state();
    const int last_before = st.resource_data.Last();
    const size_t dot = line.find('.');
    const int id = dot == std::string_view::npos ? -1 : id_of(line.substr(0, dot));
    const size_t eq = dot == std::string_view::npos ? std::string_view::npos : line.find('=', dot + 1);
    const bool before = id >= 0 && st.resource_data.Get(id) != nullptr;

    ApplyResourceDataEntry(line);

    check(st.resource_data.Last() <= ITEM_ID_LAST_CLASS);
    if (id < 0 || eq == std::string_view::npos) {
        check(st.resource_data.Last() == last_before);
        if (id >= 0) check((st.resource_data.Get(id) != nullptr) == before);
        return;
    }
    const ItemResources* r = st.resource_data.Get(id);
    check(r != nullptr);
    const std::string_view key = line.substr(dot + 1, eq - dot - 1);
    const std::string_view value = line.substr(eq + 1);
    auto starts = [&](std::string_view kw) { return key.substr(0, kw.size()) == kw; };
    if (starts("rows")) {
        check((r->mask & IR_ROWS) && r->rows == leading(std::string(value)));
    } else if (starts("columns")) {
        check((r->mask & IR_COLUMNS) && r->columns == leading(std::string(value)));
    } else if (starts("shadowthickness")) {
        check((r->mask & IR_SHADOW) && r->shadow_thickness == leading(std::string(value)));
    } else if (starts("foregroun")) {
        check_colour(*r, value, true);
    } else if (starts("backgroun")) {
        check_colour(*r, value, false);
    } else if (starts("font")) {
        check(r->mask & IR_FONT);
    } else if (starts("icon")) {
        check((r->mask & IR_ICON) && r->icon == value);
    } else if (starts("menu")) {
        check((r->mask & IR_MENU) && r->menu == value);
    } else if (starts("text")) {
        check((r->mask & IR_TEXT) && r->text == value);
    } else if (starts("modal")) {
        check((r->mask & IR_MODAL) && r->IsModal() == is_true(value));
    } else if (starts("vertical")) {
        check((r->mask & IR_VERTICAL) && r->IsVertical() == is_true(value));
    } else if (starts("use_sashes")) {
        check((r->mask & IR_USE_SASHES) && r->UsesSashes() == is_true(value));
    } else if (starts("greyed")) {
        check((r->mask & IR_GREYED) && r->IsGreyed() == is_true(value));
    } else if (starts("therm_color")) {
        check(st.therm_color == triple(value));
    } else if (starts("bind")) {
        check_binding(*r, key, value);
    }
    if (r->bindings) check(r->bindings->bindings.size() <= size_t{32} * 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    item_state_reset();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    while (!in.empty()) {
        const size_t nl = in.find('\n');
        check_line(in.substr(0, nl));
        if (nl == std::string_view::npos) break;
        in.remove_prefix(nl + 1);
    }
    return 0;
}
