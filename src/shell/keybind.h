#pragma once
// Key bindings: the three maps that tie key sequences to actions, the
// names of the functions a key can be bound to, the comparison of key
// sequences, and the line editor's own motion keys.
//
// `bind` ties a key sequence to one of the named functions (or to a macro)
// in the bind map; `map` and `map!` tie a key sequence to a macro text,
// typed as if by the user, in the command map and the compose map.  A key
// sequence is the bytes a key or a run of keys sends, already converted
// from key notation.  Each map holds at most one binding of a sequence, the
// newest first.  The maps are part of the engine record and start empty.
//
// The editor map ties the keys the terminal sends for the arrow keys to the
// line editor's motions: Up and Down step through the command history, Left
// and Right move within the line.  It holds the usual sequences of both
// cursor-key modes ("\E[A" and "\EOA" for Up, and so on) from the start; a
// binding of the same keys in the command or compose map comes first.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The code of a binding whose text is a key macro (typed as if by the user)
// rather than a command.
inline constexpr uint32_t KEY_MACRO = 24;

struct KeyBinding {
    uint32_t code = 0;  // the function's code: KEY_MACRO for a macro
    std::string keys;   // the key sequence
    std::string text;   // the macro text, the function's words, or empty
};

using KeyBindingList = std::vector<KeyBinding>;

struct KeyBindingState {
    KeyBindingList command_map;  // map
    KeyBindingList compose_map;  // map!
    KeyBindingList bind_map;     // bind
    KeyBindingList editor_map;   // the line editor's motions
    bool editor_defaults = false;  // the editor map has its default keys
    // The maps as system.rc left them, for saveopts; none before the snapshot.
    std::optional<KeyBindingList> command_snapshot, compose_snapshot;
};

// The binding lists of the engine.
KeyBindingState& key_bindings();

// The names of the functions a key can be bound to; a function's code is
// its place in the table.  Code 0 ("no-op") stands for no binding and is
// never found by name.
[[nodiscard]] std::span<const char* const> bind_function_names();
// The code of `name` (exact comparison, codes 1 and up), or 0.
[[nodiscard]] uint32_t bind_function_code(std::string_view name);
// The name of `code`, or "no-op" for a code outside the table.
[[nodiscard]] const char* bind_function_name(uint32_t code);

// The line editor's motions: the codes of the editor map.
enum EditorMotion : uint32_t {
    EDIT_HISTORY_BACK = 1001,  // the line before in the history
    EDIT_HISTORY_NEXT = 1002,  // the line after (past the newest: the line being typed)
    EDIT_CHAR_BACK = 1003,     // one character to the left
    EDIT_CHAR_NEXT = 1004,     // one character to the right
    EDIT_LINE_START = 1005,    // to the start of the line
    EDIT_LINE_END = 1006,      // to the end of the line
    EDIT_DELETE_NEXT = 1007,   // deletes the character under the cursor
    EDIT_KILL_TO_END = 1008,   // deletes from the cursor to the end of the line
    EDIT_WORD_BACK = 1009,     // to the start of this word or the one before
    EDIT_WORD_NEXT = 1010,     // to the end of this word or the one after
};

// The editor map, with its default keys put in on first use.
const KeyBindingList& editor_bindings();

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

// Puts a new binding at the head of `map`.  An empty key sequence adds
// nothing.  Running out of memory is reported ("calloc") and adds nothing.
void add_key_binding(std::string_view keys, uint32_t code, std::string_view text,
                     KeyBindingList& map);

// Removes the binding of exactly `keys`; true when there was one.
bool unbind_key(std::string_view keys, KeyBindingList& map);

// The code bound to exactly `keys` in `map`, or 0.
[[nodiscard]] uint32_t find_key_binding(std::string_view keys, const KeyBindingList& map);

// Binds `keys` in `map`, replacing a binding of the same keys.  Each other
// binding whose keys begin the new ones, or begin with them, is reported
// (the binding is made all the same).  Returns -1 less one for each
// conflict and one more for a macro text with an unclosed key-name bracket.
int bind_key(std::string_view keys, uint32_t code, std::string_view text, KeyBindingList& map);
