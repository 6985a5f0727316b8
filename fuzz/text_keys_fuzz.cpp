// Key specifications of the text items' "bind" entries, bound in three
// layers (a class, a parent, the item) and merged as the resources merge
// them.  Input lines: a layer digit (0, 1 or 2) and "keys=action".
//
// Checked against a map kept apart from the program's: every key names a
// control character with at most Alt, Shift and Ctrl; a table holds one
// binding per key and modifiers; after the merge, each key with exactly its
// modifiers finds the binding of the latest layer that bound it, the latest
// of that layer, or nothing when that one is "default" or no action.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <utility>

#include "wingui/items/keybind.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    KeyBindingTable layers[3];
    std::map<std::pair<int, unsigned>, int> expected;
    std::map<std::pair<int, unsigned>, int> per_layer[3];
    while (!in.empty()) {
        const size_t nl = in.find('\n');
        const std::string_view line = in.substr(0, nl);
        in.remove_prefix(nl == std::string_view::npos ? in.size() : nl + 1);
        if (line.size() < 2 || line[0] < '0' || line[0] > '2') continue;
        const int layer = line[0] - '0';
        const std::string_view rest = line.substr(1);
        const size_t eq = rest.find('=');
        if (eq == std::string_view::npos) continue;
        const std::optional<KeySpec> key = ParseKeySpec(rest.substr(0, eq));
        if (!key) continue;
        check(key->key >= 0 && key->key < 32);
        check((key->modifiers & ~(KB_ALT | KB_SHIFT | KB_CTRL)) == 0u);
        const int action = TextActionIndex(rest.substr(eq + 1));
        check(action >= 0 && action <= TA_NONE);
        layers[layer].Add(action, key->key, key->modifiers);
        per_layer[layer][{key->key, key->modifiers}] = action;
    }
    KeyBindingTable resolved;
    for (int i = 0; i < 3; ++i) {
        resolved.Merge(layers[i]);
        for (const auto& [k, action] : per_layer[i]) expected[k] = action;
        check(layers[i].bindings.size() == per_layer[i].size());
    }
    check(resolved.bindings.size() == expected.size());
    for (const auto& [k, action] : expected) {
        const TextKeyBinding* b = resolved.Lookup(static_cast<char32_t>(k.first), k.second);
        if (action >= TA_DEFAULT) {
            check(b == nullptr);
        } else {
            check(b != nullptr && b->action == action && b->key == k.first && b->modifiers == k.second);
        }
    }
    return 0;
}
