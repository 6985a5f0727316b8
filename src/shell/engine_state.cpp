#include "shell/engine_state.h"

EngineState& ov_engine() {
    static EngineState state;
    return state;
}
