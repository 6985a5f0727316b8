#include "shell/keybind.h"

#include "general/engine_record.h"

KeyBindingState& key_bindings() {
    return ov_state<KeyBindingState>();
}

KeyseqOrder keyseq_cmp(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    if (a.substr(0, n) != b.substr(0, n)) return KEYSEQ_DIFFERENT;
    if (a.size() == b.size()) return KEYSEQ_EQUAL;
    return a.size() < b.size() ? KEYSEQ_A_PREFIX : KEYSEQ_B_PREFIX;
}

KeyMatch match_keys(const KeyBindingList& list, std::string_view typed) {
    KeyMatch m;
    for (const KeyBinding& b : list) {
        switch (keyseq_cmp(typed, b.keys)) {
            case KEYSEQ_EQUAL:
                if (!m.exact) m.exact = &b;
                break;
            case KEYSEQ_A_PREFIX:
                m.longer = true;
                break;
            default:
                break;
        }
    }
    return m;
}
