#include "wingui/frames/gui_state.h"

namespace {
GuiState state;
}

GuiState& gui_state() { return state; }

void gui_state_reset() { state = GuiState{}; }
