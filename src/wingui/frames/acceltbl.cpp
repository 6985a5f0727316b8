/*
 * Parses key texts into bindings and matches key presses against them. ParseAccelerator yields
 * either a virtual key or a plain character, never both; AddBinding stores that with a command id,
 * and Lookup walks the stored bindings in order. Since the first match wins, binding a key twice
 * leaves the earlier command in force.
 */
#include "wingui/frames/acceltbl.h"

#include <algorithm>
#include <cctype>

#include "general/ov_strings.h"

namespace {

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The modifier a run of letters begins with (the words may be longer:
// "control" is ctrl); 0 none.
unsigned modifier_of(std::string_view run) {
    auto begins = [run](std::string_view word) {
        return run.size() >= word.size() && ci_equal(run.substr(0, word.size()), word);
    };
    if (begins("alt") || begins("meta")) return AK_ALT;
    if (begins("ctrl")) return AK_CTRL;
    if (begins("shift")) return AK_SHIFT;
    return 0;
}

struct NamedKey {
    std::string_view name;
    int vk;
};
constexpr NamedKey named_keys[] = {
    {"Up", VK_UP},           {"Down", VK_DOWN},         {"Home", VK_HOME},   {"End", VK_END},
    {"PageUp", VK_PRIOR},    {"PageDown", VK_NEXT},     {"Del", VK_DELETE},  {"Delete", VK_DELETE},
    {"Enter", VK_RETURN},
};

}  // namespace

std::optional<AccelBinding> ParseAccelerator(std::string_view key) {
    AccelBinding b;
    size_t at = 0;
    // Each turn takes one modifier word and its separators. "Ctrl+Shift+F3" sets AK_CTRL and moves
    // to 5, sets AK_SHIFT and moves to 11, then stops because the run "F" is no modifier, leaving
    // "F3" as the name.
    for (;;) {
        size_t end = at;
        while (end < key.size() && is_letter(key[end])) ++end;
        const unsigned m = end > at ? modifier_of(key.substr(at, end - at)) : 0;
        if (m == 0) break;
        b.modifiers |= m;
        // The separator run ends the word; when it is all that is left, its
        // last character is the key ("ctrl--", "ctrl-,"), and a lone
        // separator names none ("ctrl-").
        const size_t sep = end;
        at = end;
        while (at < key.size() && !is_alnum(key[at])) ++at;
        if (at == key.size() && at - sep > 1) --at;
    }
    const std::string_view name = key.substr(at);
    if (name.empty()) return std::nullopt;
    if (name.size() == 1) {
        const auto c = static_cast<unsigned char>(name[0]);
        if (c < 0x20 || c > 0x7E) return std::nullopt;   // a control byte or part of a longer character
        // Virtual key numbers of letters and digits equal their uppercase ASCII codes, so "s" and
        // "S" both give 'S'.
        if (is_alnum(name[0]) || c == ' ')
            b.vk = std::toupper(c);
        else
            b.ch = c;
        return b;
    }
    // A lone "F" was taken as a letter above, so at least one digit follows here.
    if ((name[0] == 'F' || name[0] == 'f') &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        int n = 0;
        // Stopping once n passes 24 keeps a long digit run from overflowing: "F100" is refused.
        for (size_t i = 1; i < name.size() && n <= 24; ++i) n = n * 10 + (name[i] - '0');
        if (n < 1 || n > 24) return std::nullopt;
        b.vk = VK_F1 + n - 1;
        return b;
    }
    for (const NamedKey& k : named_keys) {
        if (ci_equal(name, k.name)) {
            b.vk = k.vk;
            return b;
        }
    }
    return std::nullopt;
}

bool OAccelTable::AddBinding(std::string_view key, int command_id) {
    std::optional<AccelBinding> b = ParseAccelerator(key);
    if (!b) return false;
    b->command_id = command_id;
    bindings.push_back(*b);
    return true;
}

void OAccelTable::RemoveBinding(int command_id) {
    // A later binding of the same key to another id takes effect once the earlier one is gone.
    std::erase_if(bindings, [command_id](const AccelBinding& b) { return b.command_id == command_id; });
}

std::optional<int> OAccelTable::Lookup(const NativeKey& key) const {
    if (!key.down || bindings.empty()) return std::nullopt;
    // Bindings carry AK_KEY by default, so the held set needs it too for the equality tests to
    // succeed.
    unsigned held = AK_KEY;
    if (key.mods & KM_ALT) held |= AK_ALT;
    if (key.mods & KM_SHIFT) held |= AK_SHIFT;
    if (key.mods & KM_CTRL) held |= AK_CTRL;
    for (const AccelBinding& b : bindings) {
        if (b.ch != 0) {
            // Ctrl and Alt must still match exactly; only Shift is masked from both sides. Key
            // bindings below compare Shift as well.
            if (key.ch == b.ch && (b.modifiers & ~AK_SHIFT) == (held & ~AK_SHIFT)) return b.command_id;
        } else if (b.modifiers == held && b.vk == key.vk) {
            return b.command_id;
        }
    }
    return std::nullopt;
}
