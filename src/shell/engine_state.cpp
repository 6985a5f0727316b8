/*
 * Hands out the command language's state kept in the engine record.
 */
#include "shell/engine_state.h"

#include "general/engine_record.h"

EngineState& ov_engine() { return ov_state<EngineState>(); }
