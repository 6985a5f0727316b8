#pragma once
// A frame's key table: keystrokes bound to command ids.  The menu builder
// binds the accelerator each script menu item names; the frame window looks
// every key up here before anything else sees it, and a bound key runs its
// command id as a menu choice would.
//
// Key texts are modifier words, each followed by a separator ("-", "+",
// ...), then a key name: "ctrl-s", "Ctrl+Shift+F3", "alt-x", "Del".  The
// modifier words are alt and meta (Alt), ctrl and shift, any case; the key
// names F1 to F24, Up, Down, Home, End, PageUp, PageDown, Del (or Delete),
// Enter, or one character.  A letter, a digit or a blank is the key of that
// name; any other character ("," "." "(" ...) is bound as the character
// itself, never as a key number, because the classic numbers of those
// characters are the numbers of Delete, the arrows and the other named keys.
// Which keys type a character is the keyboard layout's business, so a
// character binding ignores Shift: "ctrl-(" fires with Ctrl and whatever
// makes "(".

#include <optional>
#include <string_view>
#include <vector>

#include "platform/qt/native.h"

// Modifier flags of a binding: AK_KEY always, then those held.
inline constexpr unsigned AK_KEY = 0x1;
inline constexpr unsigned AK_SHIFT = 0x4;
inline constexpr unsigned AK_CTRL = 0x8;
inline constexpr unsigned AK_ALT = 0x10;

struct AccelBinding {
    unsigned modifiers = AK_KEY;
    int vk = 0;            // the key; 0 for a character binding
    char32_t ch = 0;       // the character of a character binding, else 0
    int command_id = 0;
};

// The modifiers and key of a key text; nothing when it names no key.
[[nodiscard]] std::optional<AccelBinding> ParseAccelerator(std::string_view key);

class OAccelTable {
public:
    // Binds the key of `key` to `command_id` after the others; false (and
    // nothing bound) when the text names no key.
    bool AddBinding(std::string_view key, int command_id);
    // Takes every binding of the id away.
    void RemoveBinding(int command_id);
    // The id bound to a key press with exactly its modifiers; nothing for a
    // release or an unbound key.
    [[nodiscard]] std::optional<int> Lookup(const NativeKey& key) const;
    [[nodiscard]] bool Empty() const { return bindings.empty(); }

    std::vector<AccelBinding> bindings;   // in the order bound; the first match wins
};
