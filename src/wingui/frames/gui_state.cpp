/*
 * Reaches the one shared record and resets it.
 */
#include "wingui/frames/gui_state.h"

#include "general/engine_record.h"

GuiState& gui_state() { return ov_state<GuiState>(); }

// Assigns in place, so references to the record stay valid.
void gui_state_reset() { gui_state() = GuiState{}; }
