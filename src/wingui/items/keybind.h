#pragma once
// Text actions and the key bindings of text items.  An action is named by
// its index in TextActionNames and carried out by an item's
// WinItem::PerformAction; keys reach actions through a KeyBindingTable
// that an item resource makes with its "bind" entries (resdata.h).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int TA_INPUTFIELD_ACCEPT = 0;
inline constexpr int TA_DEFAULT = 55;        // the key does its ordinary work
inline constexpr int TA_NONE = 56;           // no such action
inline constexpr std::array<std::string_view, TA_NONE> TextActionNames = {
    "inputfield-accept",
    "text-backward-char",
    "text-backward-word",
    "text-beginning",
    "text-beginning-of-line",
    "text-clear-selection",
    "text-copy-selection",
    "text-cut-selection",
    "text-delete-all",
    "text-delete-backward-char",
    "text-delete-backward-word",
    "text-delete-forward-char",
    "text-delete-forward-word",
    "text-delete-to-beginning-of-line",
    "text-delete-to-end-of-line",
    "text-deselect",
    "text-end",
    "text-end-of-line",
    "text-fill",
    "text-forward-char",
    "text-forward-word",
    "text-get-selection",
    "text-get-selection-position",
    "text-get-text",
    "text-indent",
    "text-insert",
    "text-next-line",
    "text-next-page",
    "text-open-line",
    "text-paste",
    "text-pipe",
    "text-previous-line",
    "text-previous-page",
    "text-resume-selecting",
    "text-save-to-file",
    "text-scroll-down",
    "text-scroll-up",
    "text-select-all",
    "text-set-selection-position",
    "text-start-selecting",
    "text-stop-selecting",
    "text-unindent",
    "text-undo",
    "text-redo",
    "text-uppercase",
    "text-lowercase",
    "text-center",
    "text-searchreplace",
    "text-search",
    "text-spellcheck",
    "text-cutappend",
    "text-dupline",
    "text-reformatpara",
    "text-reformatall",
    "text-autoindent",
    "default",
};

// The index of an action name (exact, case-sensitive); TA_NONE when none.
[[nodiscard]] constexpr int TextActionIndex(std::string_view name) {
    int i = 0;
    while (i < TA_NONE && TextActionNames[static_cast<size_t>(i)] != name) ++i;
    return i;
}

// The index of a name the code spells: a name that is no action does not
// compile.
consteval int TextAction(std::string_view name) {
    const int i = TextActionIndex(name);
    if (i == TA_NONE) throw "no such text action";
    return i;
}

// One request for an action.  The item fills the results and says which
// it filled in `result_flags`.
inline constexpr std::uint32_t TAR_TEXT1 = 0x1;
inline constexpr std::uint32_t TAR_TEXT2 = 0x2;
struct TextActionRequest {
    int action = TA_NONE;
    const std::vector<std::string>* arguments = nullptr;   // null from a key
    std::string text1;   // input text, or the first result
    std::string text2;   // the second result
    std::uint32_t result_flags = 0;
};

// Modifiers of a binding.
inline constexpr unsigned KB_ALT = 0x1;
inline constexpr unsigned KB_SHIFT = 0x2;
inline constexpr unsigned KB_CTRL = 0x4;
// The binding modifiers of a native key's KM_ bits.
[[nodiscard]] unsigned KeyModsFromNative(unsigned km);

struct KeySpec {
    int key = 0;             // character code 0..31
    unsigned modifiers = 0;  // KB_ bits
};
// Reads "ctrl+", "shift+" and "alt+" prefixes (any order, repeated) and
// then one key character, of which the low five bits name the control
// character typed (m and M: Enter, i: Tab, [: Escape).  Nothing when no
// key character follows the prefixes.
[[nodiscard]] std::optional<KeySpec> ParseKeySpec(std::string_view text);

struct TextKeyBinding {
    int action = TA_NONE;
    int key = 0;
    unsigned modifiers = 0;
};

// A table of bindings, the most recent first: a later binding of the same
// key and modifiers hides (here: replaces) an earlier one, so a table holds
// at most one binding per key and modifier set.
class KeyBindingTable {
public:
    // Binds `key` with exactly `modifiers` to `action`, ahead of the others.
    void Add(int action, int key, unsigned modifiers);
    // Puts the other table's bindings ahead of this table's, in their own
    // order, so that the other (later) layer wins and its own later
    // bindings still win over its earlier ones.
    void Merge(const KeyBindingTable& other);
    // The binding of character `ch` typed with exactly the modifiers
    // `held` (KB_ bits); null when none, for a printable character typed
    // without modifiers, and for a binding to "default" or to no action.
    [[nodiscard]] const TextKeyBinding* Lookup(char32_t ch, unsigned held) const;

    // Bit i: some binding falls into class i (0 Alt, 1 Shift, 2 Ctrl, 3 none).
    std::uint32_t filter = 0;
    std::vector<TextKeyBinding> bindings;   // most recent first
};
