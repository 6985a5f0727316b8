/*
 * Hands out the one WindowsState kept in the engine record.
 */
#include "wingui/windows/windows_state.h"

#include "general/engine_record.h"

WindowsState& windows_state() { return ov_state<WindowsState>(); }
