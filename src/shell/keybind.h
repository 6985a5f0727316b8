#pragma once
// Key bindings: the lists of the map (command mode) and map! (compose mode)
// bindings, and the comparison of key sequences the line editor matches
// typed keys with.
//
// The lists are part of the engine record and start empty; the commands
// that fill them come with the key-binding commands.  A key sequence is the
// bytes a key or a run of keys sends, already converted from key notation.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The code of a binding whose text is a key macro (typed as if by the user)
// rather than a command.
inline constexpr uint32_t KEY_MACRO = 24;

struct KeyBinding {
    uint32_t code = 0;  // KEY_MACRO for a macro
    std::string keys;   // the key sequence
    std::string text;   // the command or macro text
};

using KeyBindingList = std::vector<KeyBinding>;

struct KeyBindingState {
    KeyBindingList command_map;  // map
    KeyBindingList compose_map;  // map!
};

// The binding lists of the engine.
KeyBindingState& key_bindings();

// How two key sequences compare.
enum KeyseqOrder : int {
    KEYSEQ_DIFFERENT = 0,
    KEYSEQ_EQUAL = 1,
    KEYSEQ_A_PREFIX = 2,  // a is a proper prefix of b
    KEYSEQ_B_PREFIX = 3,  // b is a proper prefix of a
};

// Compares the sequences byte for byte.  An empty sequence is a prefix of
// every non-empty one.
[[nodiscard]] KeyseqOrder keyseq_cmp(std::string_view a, std::string_view b);

// What the keys typed so far make of a binding list.
struct KeyMatch {
    const KeyBinding* exact = nullptr;  // the first binding of exactly these keys
    bool longer = false;                // some binding's keys begin with them
};

// Matches `typed` (non-empty) against every binding of `list`.  Nothing
// matches when neither field is set.  The pointer borrows from the list.
[[nodiscard]] KeyMatch match_keys(const KeyBindingList& list, std::string_view typed);
