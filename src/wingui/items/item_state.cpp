/*
 * Keeps one ItemState, built at first use, and swaps in a new one on reset, so a reference from
 * item_state() must not outlive a reset.
 */
#include "wingui/items/item_state.h"

#include <memory>

ItemState::ItemState() {
    sys_colors[COLOR_WINDOW] = 0xFFFFFF;
    sys_colors[COLOR_WINDOWTEXT] = 0x000000;
    sys_colors[COLOR_BTNFACE] = 0xC0C0C0;
    sys_colors[COLOR_BTNTEXT] = 0x000000;
}

namespace {
std::unique_ptr<ItemState>& holder() {
    static std::unique_ptr<ItemState> state = std::make_unique<ItemState>();
    return state;
}
}  // namespace

ItemState& item_state() { return *holder(); }

void item_state_reset() { holder() = std::make_unique<ItemState>(); }
