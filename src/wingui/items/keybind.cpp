/*
 * Turns key texts into key codes with modifiers and keeps the bindings that map them to text
 * actions. Add puts the newest binding in front and marks its modifier class in the filter, Merge
 * layers one table over another through Add, and Lookup asks the filter before it searches the
 * list.
 */
#include "wingui/items/keybind.h"

#include <algorithm>

#include "platform/qt/native.h"

unsigned KeyModsFromNative(unsigned km) {
    unsigned m = 0;
    if (km & KM_ALT) m |= KB_ALT;
    if (km & KM_SHIFT) m |= KB_SHIFT;
    if (km & KM_CTRL) m |= KB_CTRL;
    return m;
}

std::optional<KeySpec> ParseKeySpec(std::string_view text) {
    KeySpec key_desc;
    for (;;) {
        if (text.starts_with("ctrl+")) {
            text.remove_prefix(5);
            key_desc.modifiers |= KB_CTRL;
        } else if (text.starts_with("shift+")) {
            text.remove_prefix(6);
            key_desc.modifiers |= KB_SHIFT;
        } else if (text.starts_with("alt+")) {
            text.remove_prefix(4);
            key_desc.modifiers |= KB_ALT;
        } else {
            break;
        }
    }
    if (text.empty()) return std::nullopt;
    // Only the first character after the prefixes counts: "ctrl+m" gives 0x6D & 0x1F = 13.
    key_desc.key = static_cast<unsigned char>(text.front()) & 0x1F;
    return key_desc;
}

// The first match decides, so Ctrl+Shift counts as class 1. Add and Lookup must both class
// modifiers this way, or the filter would hide bindings.
static int filter_class(unsigned modifiers) {
    if (modifiers & KB_ALT) return 0;
    if (modifiers & KB_SHIFT) return 1;
    if (modifiers & KB_CTRL) return 2;
    return 3;
}

void KeyBindingTable::Add(int action, int key, unsigned modifiers) {
    std::erase_if(bindings, [&](const TextKeyBinding& b) { return b.key == key && b.modifiers == modifiers; });
    bindings.insert(bindings.begin(), TextKeyBinding{action, key, modifiers});
    // Bits are only ever added: a clear bit proves there is no binding, a set one only that a
    // search is worthwhile.
    filter |= 1u << filter_class(modifiers);
}

void KeyBindingTable::Merge(const KeyBindingTable& other) {
    // Adding from the back keeps the other's order in front of ours.
    for (auto it = other.bindings.rbegin(); it != other.bindings.rend(); ++it) Add(it->action, it->key, it->modifiers);
    filter |= other.filter;
}

const TextKeyBinding* KeyBindingTable::Lookup(char32_t ch, unsigned held) const {
    if (ch >= 32 && ch <= 127 && held == 0) return nullptr;
    if ((filter & (1u << filter_class(held))) == 0) return nullptr;
    for (const TextKeyBinding& b : bindings) {
        if (static_cast<char32_t>(b.key) == ch && b.modifiers == held) {
            if (b.action == TA_DEFAULT || b.action < 0 || b.action >= TA_NONE) return nullptr;
            return &b;
        }
    }
    return nullptr;
}
