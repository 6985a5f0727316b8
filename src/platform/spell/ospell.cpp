#include "platform/spell/ospell.h"

int ospell_init(std::string_view, std::string_view, std::string_view, std::string* why) {
    if (why) *why = "the spell checker is not available";
    return 0;
}

void ospell_check_window(NativeWnd, SpellCounts&) {}

void ospell_exit() {}

std::vector<SpellWord> spell_words(std::string_view) { return {}; }
